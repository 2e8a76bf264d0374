// Base64: standard-alphabet encoding and strict decoding of byte strings.
#pragma once

#include <string>
#include <string_view>

// Binary match messages travel through the host as text; this is the standard alphabet with "="
// padding. Decoding accepts only canonical input, since a peer's message is outside input.
class Base64 {
public:
    Base64() = delete;

    static std::string encode(std::string_view bytes);

    // Decodes text into bytes. Returns false, leaving bytes empty, for a length that is not a
    // multiple of four, a character outside the alphabet, misplaced padding or non-zero pad bits.
    static bool decode(std::string_view text, std::string& bytes);
};
