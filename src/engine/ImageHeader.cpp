// ImageHeader: the picture size a PNG or JPEG file claims, read before anything is decoded.
#include "engine/ImageHeader.h"

#include <cstring>

namespace engine {

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t _bigEndian(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

std::optional<ImageHeader> _header(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return ImageHeader{static_cast<int>(width), static_cast<int>(height)};
}

// The signature, then the IHDR chunk first: length, type, width, height.
std::optional<ImageHeader> _png(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    return _header(_bigEndian(data + 16, 4), _bigEndian(data + 20, 4));
}

// Marker segments up to the first start-of-frame, which holds the height and then the width.
std::optional<ImageHeader> _jpeg(const uint8_t* data, size_t size) {
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            at += 2;
            continue;
        }
        const size_t length = _bigEndian(data + at + 2, 2);
        if (length < 2 || marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan or end first
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 2 + length > size) return std::nullopt;
            return _header(_bigEndian(data + at + 7, 2), _bigEndian(data + at + 5, 2));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(const uint8_t* data, size_t size) {
    if (!data) return std::nullopt;
    if (size >= sizeof PNG_SIGNATURE && std::memcmp(data, PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
        return _png(data, size);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return _jpeg(data, size);
    return std::nullopt;
}

}  // namespace engine
