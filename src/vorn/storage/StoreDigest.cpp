// The store digest: XXH32 over the entries in key order, chained once when the first value is long.
#include "vorn/storage/StoreDigest.h"

#include <xxhash.h>

#include <cstdio>
#include <map>

namespace vorn {

namespace {

// Mixed into the package identifier so that the seed is not simply a hash anyone would try first.
constexpr uint32_t SEED_SALT = 0x50797276u;

std::string hexText(uint32_t value) {
    char buffer[9];
    std::snprintf(buffer, sizeof(buffer), "%x", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

uint32_t StoreDigest::seedFor(const std::string& packageName) {
    return XXH32(packageName.data(), packageName.size(), SEED_SALT);
}

std::string StoreDigest::compute(const engine::VariantMap& entries, uint32_t seed) {
    const std::map<std::string, const engine::Variant*> ordered = [&] {
        std::map<std::string, const engine::Variant*> sorted;
        for (const auto& [key, value] : entries) {
            sorted.emplace(key, &value);
        }
        return sorted;
    }();
    std::string text;
    for (const auto& [key, value] : ordered) {
        // Null values never reach the file (the property-list writer leaves them out), so they stay
        // out of the digest too; otherwise the store would fail its own check at the next start.
        if (key == KEY || value->isNull()) {
            continue;
        }
        text += key;
        if (value->getType() == engine::Variant::Type::BOOLEAN) {
            text += value->asBool() ? "1" : "0";
        } else {
            text += value->asString();
        }
    }
    std::string first = hexText(XXH32(text.data(), text.size(), seed));
    if (first.size() < 8) {
        return first;
    }
    return first + hexText(XXH32(first.data(), first.size(), seed));
}

bool StoreDigest::isValid(const engine::VariantMap& entries, uint32_t seed) {
    if (entries.empty()) {
        return true;
    }
    const auto hash = entries.find(KEY);
    return hash != entries.end() && hash->second.asString() == compute(entries, seed);
}

}  // namespace vorn
