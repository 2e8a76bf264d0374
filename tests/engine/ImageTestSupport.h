// Hand-made picture headers that claim any size, for the tests of what a decoder is given.
#pragma once

#include <cstdint>
#include <vector>

namespace imagetest {

inline void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// The signature and an IHDR chunk (8-bit RGBA; the CRC is not checked here), no pixel data.
inline std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    appendBigEndian(bytes, width, 4);
    appendBigEndian(bytes, height, 4);
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// Start of image, an APP0 segment, fill bytes and a baseline frame header of three components.
inline std::vector<uint8_t> jpegClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J',  'F',  'I',  'F',  0, 1,  1, 0,
                                  0,    1,    0,    1,    0, 0,  0xFF, 0xFF, 0xFF, 0xC0, 0, 17, 8};
    appendBigEndian(bytes, height, 2);
    appendBigEndian(bytes, width, 2);
    bytes.insert(bytes.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    return bytes;
}

}  // namespace imagetest
