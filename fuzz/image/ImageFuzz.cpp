// Feeds arbitrary bytes to the picture decoder and checks that what it accepts keeps to the limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    if (!image.initWithImageData(data, size)) return 0;
    const int64_t pixels = int64_t{image.getWidth()} * image.getHeight();
    if (image.getWidth() > engine::Image::MAX_SIDE || image.getHeight() > engine::Image::MAX_SIDE ||
        pixels > engine::Image::MAX_PIXELS || image.getData().size() != static_cast<size_t>(pixels) * 4) {
        std::fprintf(stderr, "a picture of %d x %d pixels was decoded\n", image.getWidth(),
                     image.getHeight());
        std::abort();
    }
    return 0;
}
