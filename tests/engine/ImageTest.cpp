// Image: decoding pictures made by Pillow, and PNG files Pillow reads back.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/Image.h"
#include "engine/ImageTestSupport.h"
#include "engine/base/DataTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using engine::Image;

namespace {

// Pillow draws the reference pictures, so decoding is checked against another implementation.
const char* const MAKE_PICTURES = R"(
import sys
from PIL import Image
rgba = Image.new("RGBA", (5, 3))
rgba.putdata([(x * 50, y * 100, 7, x * 60 + y) for y in range(3) for x in range(5)])
rgba.save(sys.argv[1] + "/rgba.png")
rgba.convert("RGB").save(sys.argv[1] + "/rgb.png")
Image.new("RGB", (16, 8), (200, 100, 50)).save(sys.argv[1] + "/photo.jpg", quality=95)
open(sys.argv[1] + "/not-a-picture.png", "w").write("text")
)";

}  // namespace

TEST(ImageTest, DecodesPngAndJpegWithTheirAlpha) {
    datatest::TemporaryDirectory directory;
    const auto made = datatest::runPython(directory, MAKE_PICTURES, {directory.path().string()});
    // Stops the test if the script failed, so that missing pictures aren't mistaken for decoding
    // errors.
    ASSERT_EQ(made.status, 0) << made.output;

    Image rgba;
    ASSERT_TRUE(rgba.initWithImageFile((directory.path() / "rgba.png").string()));
    EXPECT_EQ(rgba.getWidth(), 5);
    EXPECT_EQ(rgba.getHeight(), 3);
    EXPECT_TRUE(rgba.hasAlpha());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Pixels are four bytes each, rows run from the top without padding. Pixel (3, 2)
            // starts at (2 * 5 + 3) * 4 = 52 and holds 150, 200, 7, 182. Pixel (0, 0) has alpha 0
            // but must keep its blue of 7, so colours are not multiplied by alpha.
            const uint8_t* p = rgba.getData().data() + (y * 5 + x) * 4;
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{x * 50, y * 100, 7, x * 60 + y}))
                << x << "," << y;
        }
    }

    Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile((directory.path() / "rgb.png").string()));
    EXPECT_FALSE(rgb.hasAlpha());
    // A picture without alpha is still stored with four bytes per pixel; index 3 is the first
    // pixel's alpha, filled in as opaque.
    EXPECT_EQ(rgb.getData()[3], 255);

    Image photo;
    ASSERT_TRUE(photo.initWithImageFile((directory.path() / "photo.jpg").string()));
    EXPECT_FALSE(photo.hasAlpha());
    EXPECT_EQ(photo.getWidth(), 16);
    // JPEG is lossy, so even a plain colour may come back a few steps off.
    EXPECT_NEAR(photo.getData()[0], 200, 4);

    Image broken;
    EXPECT_FALSE(broken.initWithImageFile((directory.path() / "not-a-picture.png").string()));
    EXPECT_FALSE(broken.initWithImageFile((directory.path() / "missing.png").string()));
    // Neither the undecodable file nor the missing one may leave anything behind in the image.
    EXPECT_TRUE(broken.isEmpty());
}

TEST(ImageTest, SavesPngThatPillowReads) {
    datatest::TemporaryDirectory directory;
    // The third pixel is blue with alpha 0, so the test also catches a writer that drops the
    // colour of transparent pixels.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    Image image;
    ASSERT_TRUE(image.initWithRGBA(pixels, 2, 2));
    const std::string file = (directory.path() / "saved.png").string();
    ASSERT_TRUE(image.saveToPNG(file));
    // An empty image has nothing to save. It is given the same path, and the file is read
    // afterwards, so the refusal must also leave the earlier picture intact.
    EXPECT_FALSE(Image().saveToPNG(file));

    const auto read = datatest::runPython(directory, R"(
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGBA")
print(picture.size[0], picture.size[1], *[c for p in picture.getdata() for c in p])
)",
                                          {file});
    ASSERT_EQ(read.status, 0) << read.output;
    std::istringstream values(read.output);
    int width = 0;
    int height = 0;
    values >> width >> height;
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    for (uint8_t expected : pixels) {
        // If the output ends early, the extraction fails and leaves -1, which no byte can equal,
        // so missing values are reported as mismatches.
        int actual = -1;
        values >> actual;
        EXPECT_EQ(actual, expected);
    }
}

TEST(ImageTest, RefusesPicturesClaimingTooManyPixelsBeforeDecoding) {
    std::vector<std::string> lines;
    // The handler holds a reference to the local vector, which is why it is replaced by an empty
    // one at the end of the test.
    engine::setLogHandler([&lines](const std::string& line) { lines.push_back(line); });
    // The second case is one pixel over the side limit: 8193, so the limit is 8192. 6000 x 6000
    // keeps both sides within it and is refused for its 36 million pixels in total.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {imagetest::pngClaiming(60000, 60000), "60000 x 60000"},
        {imagetest::pngClaiming(Image::MAX_SIDE + 1, 1), "8193 x 1"},
        {imagetest::jpegClaiming(6000, 6000), "6000 x 6000"},
        {{'B', 'M', 0, 0, 0, 0}, "not a PNG or JPEG"},
    };
    for (const auto& [bytes, reason] : cases) {
        lines.clear();
        Image image;
        EXPECT_FALSE(image.initWithImageData(bytes.data(), bytes.size())) << reason;
        EXPECT_TRUE(image.isEmpty());
        // One refusal logs exactly one line. The ASSERT also protects the access to lines[0]
        // below.
        ASSERT_EQ(lines.size(), 1u) << reason;
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
    }
    engine::setLogHandler({});
}

TEST(ImageTest, APictureCutShortAnywhereIsDecodedOrRefusedWithoutHanging) {
    // A picture with ancillary chunks (gamma, colours, time, text) before and after its pixels:
    // cut inside one of them, SDL2_image's reader used to read the same chunk again forever.
    const std::vector<uint8_t> whole =
        engine::FileUtils::getInstance()->getDataFromFile(PYRAVEL_SOURCE_DIR "/fuzz/image/corpus/small.png");
    Image reference;
    // The uncut file has to decode first, as it is the standard for every cut below.
    ASSERT_TRUE(reference.initWithImageData(whole.data(), whole.size()));
    int refused = 0;
    // Tries every proper prefix, from one byte to one short of the whole. For the hang, simply
    // reaching the end of this loop is the check.
    for (size_t length = 1; length < whole.size(); ++length) {
        Image cut;
        if (cut.initWithImageData(whole.data(), length)) {
            // A cut may be accepted only if all pixels came through, as when just a trailing chunk
            // is damaged; a partly filled picture would differ from the reference.
            EXPECT_EQ(cut.getData(), reference.getData()) << length << " of " << whole.size() << " bytes";
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 100) << "a cut before the pixels' end is refused";
}
