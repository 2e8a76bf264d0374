// Image: a decoded picture (PNG or JPEG) as RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PixelBytes.h"

namespace engine {

// Decoding is kept apart from textures so that tools and tests can read and write pictures
// without any texture, cache or renderer. Pixels are 8-bit RGBA, rows top to bottom, straight
// (not premultiplied) alpha.
class Image {
public:
    // Larger claims are refused before decoding: the game's largest pictures are 2048 pixels wide.
    static constexpr int MAX_SIDE = 8192;
    static constexpr int64_t MAX_PIXELS = int64_t{1} << 25;  // 128 MiB of RGBA

    // The file through FileUtils (search paths apply); false (and a log line) when unreadable. On
    // the desktop a pixel file beside the picture (PixelFile) is read instead when there is one,
    // and the picture decoded when that file is refused.
    bool initWithImageFile(const std::string& path);
    // Encoded file bytes (PNG or JPEG); false for other formats and for sizes beyond the limits.
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithRGBA(const uint8_t* pixels, int width, int height);
    // Takes the pixels over without a copy; false unless they are width x height x 4 bytes.
    bool initWithRGBA(PixelBytes&& pixels, int width, int height, bool hasAlpha);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // Whether the source had an alpha channel (or a transparent colour key).
    bool hasAlpha() const { return _hasAlpha; }
    const PixelBytes& getData() const { return _pixels; }
    // Hands the pixels over without a copy; the image is empty afterwards.
    PixelBytes takeData();
    bool isEmpty() const { return _pixels.empty(); }

    // Writes a PNG file to the given path; false when the image is empty or the file cannot be
    // written whole (a failed write leaves no file behind).
    bool saveToPNG(const std::string& fullPath) const;

private:
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    PixelBytes _pixels;
};

}  // namespace engine
