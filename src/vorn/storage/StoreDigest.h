// StoreDigest: the store file's "__hash" entry, computed over all other entries in key order.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Variant.h"

namespace vorn {

// Kept apart from Storage so that the command-line store tool signs and verifies files with exactly
// the rules the game applies at start-up.
class StoreDigest {
public:
    static constexpr const char* KEY = "__hash";

    StoreDigest() = delete;

    // The digest seed for a package identifier; computed at run time, stored nowhere.
    static uint32_t seedFor(const std::string& packageName);

    // Keys and value texts (booleans as "1"/"0") concatenated in byte-wise key order, "__hash"
    // and null values skipped; XXH32 of that as "%x", followed by XXH32 of those characters when they are
    // eight.
    static std::string compute(const engine::VariantMap& entries, uint32_t seed);

    // A store is valid when it is empty or its "__hash" text equals the computed digest.
    static bool isValid(const engine::VariantMap& entries, uint32_t seed);
};

}  // namespace vorn
