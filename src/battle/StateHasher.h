// StateHasher: the 64-bit FNV-1a hash that the battle's classes feed their own fields into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/BitCast.h"

// Each model class hashes its state in hashState, declared beside its fields, so that a field added
// there is seen in the same place it is hashed. Every value goes in as 64 bits, so the types of the
// fields may change without changing the checksums of recorded battles.
class StateHasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            _hash = (_hash ^ p[i]) * 1099511628211ull;
        }
    }
    void add(int64_t value) { bytes(&value, sizeof(value)); }
    void add(float value) { add(static_cast<int64_t>(engine::bitCast<uint32_t>(value))); }
    void add(bool value) { add(static_cast<int64_t>(value ? 1 : 0)); }
    void add(int value) { add(static_cast<int64_t>(value)); }
    void add(uint32_t value) { add(static_cast<int64_t>(value)); }
    void add(uint64_t value) { add(static_cast<int64_t>(value)); }
    void add(const std::string& value) {
        add(static_cast<int64_t>(value.size()));
        bytes(value.data(), value.size());
    }
    // A count of what follows (shots, monsters), so that two lists cannot run into each other.
    void addCount(size_t count) { add(static_cast<int>(count)); }
    uint64_t get() const { return _hash; }

private:
    uint64_t _hash = 14695981039346656037ull;
};
