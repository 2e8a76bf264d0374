// DisguisedInt: an int kept in memory only in a masked form with a check word.
#pragma once

#include <cstdint>
#include <optional>

// Memory editors find a balance by searching for its plain value and then overwrite it. Here the
// value is never in memory as itself: it is masked with a per-process random key, and a second word
// derived from the mask with another key lets a read notice that either word was overwritten.
class DisguisedInt {
public:
    explicit DisguisedInt(int value = 0) { set(value); }

    void set(int value);
    // The value, or nothing when the words no longer belong together (edited from outside).
    std::optional<int> get() const;

private:
    static uint32_t _checkOf(uint32_t masked);

    uint32_t _masked = 0;
    uint32_t _check = 0;
};
