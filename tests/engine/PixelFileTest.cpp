// PixelFile: pixels written and read back through the real file, and damaged files refused in favour
// of the PNG beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/Image.h"
#include "engine/PixelFile.h"
#include "engine/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DataTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using engine::FileUtils;
using engine::Image;
using engine::PixelFile;
using engine::Texture2D;

namespace {

// Takes pixels through PixelFile and back, and checks how texture loading treats such a file. A
// synthetic picture goes into an Image, out to a file under the fixture's temporary root and back
// in, while the loader test tells the source of a texture by the seed its picture was made with.
// The fixture points the shared FileUtils at that root and collects log lines, which is how a
// refusal and its reason are seen. The last test leaves the temporary root alone and compares
// files the build produced.
constexpr int WIDTH = 64;
constexpr int HEIGHT = 40;
// Used to cut a file one byte past its header: 49 bytes must be reported as cut short, while 20
// bytes are not even taken for a pixel file.
constexpr size_t HEADER_BYTES = 48;

// A picture with transparent runs (as in an atlas) and every channel varying.
engine::PixelBytes picture(uint8_t seed) {
    engine::PixelBytes pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t pixel = i / 4;
        // The first 20 of each row's 64 pixels are zero in all four channels whatever the seed, so
        // two seeds differ only in the other columns. Elsewhere the sum wraps to a byte: with seed
        // 3, i = 82 is channel 2 of pixel 20, giving 140 + 122 + 3 = 265, stored as 9.
        pixels[i] = pixel % WIDTH < 20 ? 0 : static_cast<uint8_t>(pixel * 7 + i % 4 * 61 + seed);
    }
    return pixels;
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the loader opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PixelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setResourceRoot(root.path().string());
        std::filesystem::create_directories(root.path() / "graphics");
        // The handler holds this fixture's address, so TearDown has to remove it before the
        // fixture is destroyed.
        engine::setLogHandler([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogHandler({});
        engine::AutoreleasePool::getInstance()->clear();
        FileUtils::destroyInstance();
    }

    std::string path(const std::string& relative) const { return (root.path() / relative).string(); }

    datatest::TemporaryDirectory root;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(PixelFileTest, PixelsComeBackFromTheFileAsWritten) {
    EXPECT_EQ(PixelFile::pathFor("graphics/sd/general_1.png"), "graphics/sd/general_1.pixels");
    // The only dot belongs to the folder name, so there is no extension to replace and the suffix
    // is appended.
    EXPECT_EQ(PixelFile::pathFor("graphics.d/logo"), "graphics.d/logo.pixels");

    for (const bool alpha : {true, false}) {
        Image written;
        ASSERT_TRUE(written.initWithRGBA(picture(3), WIDTH, HEIGHT, alpha));
        const std::string file = path("graphics/atlas.pixels");
        ASSERT_TRUE(PixelFile::write(written, file));
        // Compressed: the transparent runs take next to nothing.
        EXPECT_LT(std::filesystem::file_size(file), picture(3).size() / 2);

        Image read;
        std::string problem;
        ASSERT_TRUE(PixelFile::read(file, read, problem)) << problem;
        EXPECT_EQ(read.getWidth(), WIDTH);
        EXPECT_EQ(read.getHeight(), HEIGHT);
        EXPECT_EQ(read.hasAlpha(), alpha);
        EXPECT_EQ(read.getData(), picture(3));
    }
    EXPECT_FALSE(PixelFile::write(Image(), path("graphics/empty.pixels")));
    EXPECT_FALSE(std::filesystem::exists(path("graphics/empty.pixels")));
}

TEST_F(PixelFileTest, TheTextureLoaderReadsThePixelFileAndFallsBackToThePngWhenItIsRefused) {
    // The PNG and the pixel file beside it hold different pictures, so the pixels tell which was read.
    Image png;
    ASSERT_TRUE(png.initWithRGBA(picture(0), WIDTH, HEIGHT, true));
    ASSERT_TRUE(png.saveToPNG(path("graphics/atlas.png")));
    Image fast;
    ASSERT_TRUE(fast.initWithRGBA(picture(100), WIDTH, HEIGHT, true));
    ASSERT_TRUE(PixelFile::write(fast, path("graphics/atlas.pixels")));
    const std::vector<uint8_t> whole = bytesOf(path("graphics/atlas.pixels"));

    // Each call uses a new cache, so no earlier texture can answer for the file now on disk. The
    // pixels are returned by value because the cache ends with the call, and a null texture gives
    // empty pixels, which match no picture.
    const auto loaded = [](bool onFirstUse) {
        engine::TextureCache cache;
        Texture2D* texture = onFirstUse ? cache.addImageOnFirstUse("graphics/atlas.png")
                                        : cache.addImage("graphics/atlas.png");
        return texture ? texture->getData() : engine::PixelBytes();
    };
    EXPECT_EQ(loaded(false), picture(100));
    EXPECT_EQ(loaded(true), picture(100));
    EXPECT_TRUE(lines.empty());

    // Each entry pairs a text the log line must contain with an edit to a good file. Byte 8 is the
    // version; the width starts at byte 12, low byte first, so 0x01 and 0x20 make 1 + 32 * 256 =
    // 8193; the height starts at byte 16, and 30 rows need 7680 bytes where 10240 were packed.
    const std::vector<std::pair<std::string, std::function<void(std::vector<uint8_t>&)>>> damages = {
        {"cut short", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 10); }},
        {"cut short", [](std::vector<uint8_t>& bytes) { bytes.resize(HEADER_BYTES + 1); }},
        {"not a pixel file", [](std::vector<uint8_t>& bytes) { bytes.resize(20); }},
        {"not a pixel file", [](std::vector<uint8_t>& bytes) { bytes[0] = 'X'; }},
        {"version 2", [](std::vector<uint8_t>& bytes) { bytes[8] = 2; }},
        {"8193 x 40 pixels", [](std::vector<uint8_t>& bytes) { bytes[12] = 0x01, bytes[13] = 0x20; }},
        {"hash does not match", [](std::vector<uint8_t>& bytes) { bytes[bytes.size() / 2] ^= 0x40; }},
        // The hash matches the bytes, but they unpack to another size.
        {"do not unpack", [](std::vector<uint8_t>& bytes) { bytes[16] = 30; }},
    };
    for (const auto& [reason, damage] : damages) {
        std::vector<uint8_t> bytes = whole;
        damage(bytes);
        writeBytes(path("graphics/atlas.pixels"), bytes);
        for (const bool onFirstUse : {false, true}) {
            lines.clear();
            EXPECT_EQ(loaded(onFirstUse), picture(0)) << reason;
            // One line per load, also when the decoding is put off until first use. The assertion
            // is fatal because lines[0] is read next.
            ASSERT_EQ(lines.size(), 1u) << reason;
            EXPECT_NE(lines[0].find("atlas.pixels is refused"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
        }
    }
}

TEST_F(PixelFileTest, EveryBuiltPixelFileHoldsThePixelsOfThePngBesideIt) {
    const std::filesystem::path graphics = PYRAVEL_BINARY_DIR "/Resources/graphics";
    if (!std::filesystem::exists(graphics)) GTEST_SKIP() << "the build has made no pictures";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(graphics)) {
        if (entry.path().extension() != ".png") continue;
        const std::string pixelFile = PixelFile::pathFor(entry.path().string());
        if (!std::filesystem::exists(pixelFile)) continue;
        const std::vector<uint8_t> png = bytesOf(entry.path().string());
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageData(png.data(), png.size())) << entry.path();
        Image read;
        std::string problem;
        ASSERT_TRUE(PixelFile::read(pixelFile, read, problem)) << pixelFile << ": " << problem;
        // The height needs no check of its own: equal widths and equally long pixel data imply it.
        EXPECT_EQ(read.getWidth(), decoded.getWidth()) << pixelFile;
        EXPECT_EQ(read.hasAlpha(), decoded.hasAlpha()) << pixelFile;
        EXPECT_TRUE(read.getData() == decoded.getData()) << pixelFile;
        ++checked;
    }
    // Every atlas of both qualities and the splash.
    EXPECT_GE(checked, 30);
}
