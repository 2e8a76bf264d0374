// The toolkit's string helpers: trimming and printf-style number texts.
#pragma once

#include <cstdio>
#include <string>

// Header-only on purpose: the table reader in src/util trims with it, and that library sits below
// the toolkit's scene-graph code in the link order.
namespace vorn {

// Removes from both ends every byte that is at most 32 as a signed byte: control characters, the
// space, and every byte from 0x80 up (so a byte-order mark or a stray non-ASCII end goes too).
inline void trimString(std::string& text) {
    auto isTrimmed = [](char c) { return static_cast<signed char>(c) <= 32; };
    size_t begin = 0;
    while (begin < text.size() && isTrimmed(text[begin])) {
        ++begin;
    }
    text.erase(0, begin);
    size_t end = text.size();
    while (end > 0 && isTrimmed(text[end - 1])) {
        --end;
    }
    text.erase(end);
}

// Decimal text of the value, as printf "%i" writes it.
inline std::string intToString(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

// printf "%f" for decimals -1, otherwise "%.<decimals>f"; at most 31 characters.
inline std::string floatToString(float value, int decimals) {
    const std::string format = decimals == -1 ? std::string("%f") : "%." + intToString(decimals) + "f";
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), format.c_str(), static_cast<double>(value));
    return buffer;
}

}  // namespace vorn
