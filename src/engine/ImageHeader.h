// ImageHeader: the picture size a PNG or JPEG file claims, read before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

// A decoder allocates what the header claims before it reads a pixel, so a few bytes claiming
// 60,000 x 60,000 would cost gigabytes. Reading the claim first lets Image refuse such a file.
struct ImageHeader {
    int width = 0;
    int height = 0;

    // The size from a PNG's IHDR chunk or a JPEG's frame header; nothing for other or damaged data.
    static std::optional<ImageHeader> read(const uint8_t* data, size_t size);
};

}  // namespace engine
