// Feeds arbitrary bytes to the pixel file reader and checks that what it accepts keeps to the limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Image.h"
#include "engine/PixelFile.h"

// Runs one input through PixelFile::read and aborts when either outcome breaks the rules: a
// refusal has to give a reason in problem, and an accepted image has to keep to the side and pixel
// limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    std::string problem;
    if (!engine::PixelFile::read(data, size, image, problem)) {
        if (problem.empty()) {
            std::fprintf(stderr, "a pixel file was refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const int64_t pixels = int64_t{image.getWidth()} * image.getHeight();
    // The buffer must hold exactly 4 bytes per pixel: a 2 x 3 picture needs 24.
    if (image.getWidth() > engine::Image::MAX_SIDE || image.getHeight() > engine::Image::MAX_SIDE ||
        pixels > engine::Image::MAX_PIXELS || image.getData().size() != static_cast<size_t>(pixels) * 4) {
        std::fprintf(stderr, "a pixel file of %d x %d pixels was read\n", image.getWidth(),
                     image.getHeight());
        std::abort();
    }
    return 0;
}
