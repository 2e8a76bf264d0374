// PixelFile: a picture's pixels stored as the renderer takes them, for loading without decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Image;

// Decoding a PNG atlas costs about a hundred instructions a pixel, most of a start-up; these files
// need only LZ4's copying (about half an instruction a byte), and are smaller than the PNGs. The
// desktop's files carry one beside each atlas (same name, extension ".pixels"); the PNG stays, for
// the browser and for a pixel file that is refused.
//
// Layout, integers little-endian: the 8 bytes "PYRPIXEL", version (u32, 1), width, height (u32),
// pixel format (u32, 1 = 8-bit RGBA, straight alpha, rows top to bottom), flags (u32, bit 0: the
// picture had an alpha channel), compression (u32, 1 = one LZ4 block), the stored size (u64) and
// the XXH3 64-bit hash of the stored bytes (u64), then the stored bytes.
class PixelFile {
public:
    PixelFile() = delete;

    static constexpr const char* EXTENSION = ".pixels";

    // The pixel file that belongs beside a picture: its extension replaced.
    static std::string pathFor(const std::string& picturePath);
    // Writes the image's pixels to fullPath in one checked step; false when it cannot.
    static bool write(const Image& image, const std::string& fullPath);
    // The file's pixels into image; false, with the reason in problem, for a file that is
    // missing, cut short, damaged or of another version.
    static bool read(const std::string& fullPath, Image& image, std::string& problem);
    // The same for a pixel file's bytes in memory.
    static bool read(const uint8_t* data, size_t size, Image& image, std::string& problem);
};

}  // namespace engine
