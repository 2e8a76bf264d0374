// pyravel-pixels: writes the pixel file beside each picture named (the desktop's fast atlases).
//
//   pyravel-pixels PICTURE...
//
// Each picture is decoded from its own bytes (never from a pixel file already beside it) and its
// pixels written to PixelFile::pathFor(PICTURE). Exit status 1 when any picture fails.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/PixelFile.h"
#include "engine/base/FileUtils.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pyravel-pixels PICTURE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string picture = argv[i];
        const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(picture);
        engine::Image image;
        if (bytes.empty() || !image.initWithImageData(bytes.data(), bytes.size()) ||
            !engine::PixelFile::write(image, engine::PixelFile::pathFor(picture))) {
            std::fprintf(stderr, "pyravel-pixels: cannot turn %s into a pixel file\n", picture.c_str());
            status = 1;
        }
    }
    return status;
}
