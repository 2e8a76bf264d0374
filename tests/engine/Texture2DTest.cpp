// Texture2D: pixel formats lose precision like the device's, memory per format, renderer slot.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "engine/Texture2D.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

using engine::RefPtr;
using engine::Texture2D;
using PixelFormat = engine::Texture2D::PixelFormat;

namespace {

using Pixel = std::array<uint8_t, 4>;

// 256 pixels covering every value in each channel, the channels out of step with each other.
std::vector<uint8_t> rampPixels() {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 256; ++i) {
        // Pixel 3, for example, is (3, 252, 21, 3). As 7 is odd, i * 7 modulo 256 takes each value
        // exactly once, so blue covers the full range too.
        pixels.insert(pixels.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>((i * 7) & 255), static_cast<uint8_t>(i)});
    }
    return pixels;
}

// Keeps the upper five bits and fills the lower three with a copy of the top three, as when a
// 5-bit channel is widened to eight bits. 0x97 becomes 0x90 | 0x04 = 0x94, while 0 and 255 stay as
// they are.
uint8_t keep5(uint8_t v) {
    return static_cast<uint8_t>((v & 0xF8) | (v >> 5));
}
// The same with six bits: 0x97 becomes 0x94 | 0x02 = 0x96.
uint8_t keep6(uint8_t v) {
    return static_cast<uint8_t>((v & 0xFC) | (v >> 6));
}
// The upper four bits are repeated below: 0x97 becomes 0x99.
uint8_t keep4(uint8_t v) {
    return static_cast<uint8_t>((v & 0xF0) | (v >> 4));
}

// What one format should do to the ramp. expected maps a source pixel to the one read back. The
// level counts are the distinct values left in a channel, such as 32 for five bits of red; one
// alpha level means the format is opaque.
struct FormatCase {
    PixelFormat format;
    size_t bytesPerPixel;
    std::function<Pixel(const Pixel&)> expected;
    size_t redLevels;
    size_t alphaLevels;
};

}  // namespace

TEST(Texture2DTest, PixelFormatsQuantiseAndReportTheirMemory) {
    const FormatCase cases[] = {
        {PixelFormat::RGBA8888, 4, [](const Pixel& p) { return p; }, 256, 256},
        {PixelFormat::RGB888, 3,
         [](const Pixel& p) {
             return Pixel{p[0], p[1], p[2], 255};
         },
         256, 1},
        {PixelFormat::RGB565, 2,
         [](const Pixel& p) {
             return Pixel{keep5(p[0]), keep6(p[1]), keep5(p[2]), 255};
         },
         32, 1},
        {PixelFormat::RGBA4444, 2,
         [](const Pixel& p) {
             return Pixel{keep4(p[0]), keep4(p[1]), keep4(p[2]), keep4(p[3])};
         },
         16, 16},
    };
    const std::vector<uint8_t> ramp = rampPixels();
    for (const auto& c : cases) {
        SCOPED_TRACE(Texture2D::getPixelFormatName(c.format));
        RefPtr<Texture2D> texture(new Texture2D());
        // The RefPtr holds its own reference, so the one from new is dropped and the texture is
        // freed at the end of each round.
        texture->release();
        // 64 x 4 gives the 256 pixels of the ramp. At two bytes per pixel that makes 512 bytes of
        // memory.
        ASSERT_TRUE(texture->initWithRGBA(ramp.data(), 64, 4, c.format));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getMemorySize(), 256 * c.bytesPerPixel);
        EXPECT_EQ(texture->getData().size(), 256 * c.bytesPerPixel);
        EXPECT_EQ(Texture2D::getBitsPerPixel(c.format), c.bytesPerPixel * 8);
        EXPECT_EQ(texture->hasAlpha(), c.alphaLevels > 1);

        const std::vector<uint8_t> rgba = texture->getRGBAData();
        // Stops here on a wrong size, since the loop below indexes both buffers alike.
        ASSERT_EQ(rgba.size(), ramp.size());
        std::set<uint8_t> reds;
        std::set<uint8_t> alphas;
        for (size_t i = 0; i < 256; ++i) {
            const Pixel source{ramp[i * 4], ramp[i * 4 + 1], ramp[i * 4 + 2], ramp[i * 4 + 3]};
            const Pixel actual{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
            ASSERT_EQ(actual, c.expected(source)) << "pixel " << i;
            reds.insert(actual[0]);
            alphas.insert(actual[3]);
        }
        // Counting distinct values also catches a format that keeps more or less precision than
        // its bits allow.
        EXPECT_EQ(reds.size(), c.redLevels);
        EXPECT_EQ(alphas.size(), c.alphaLevels);
        // Black and white survive every format.
        EXPECT_TRUE(reds.count(0) && reds.count(255));
    }
}

TEST(Texture2DTest, SixteenBitFormatsPackChannelsHighToLow) {
    // Pure red, pure green and a mixed pixel, which shows the place of every channel.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0x12, 0x34, 0x56, 0x78};
    const auto packed = [&](PixelFormat format) {
        Texture2D texture;
        EXPECT_TRUE(texture.initWithRGBA(pixels, 3, 1, format));
        std::vector<uint16_t> values(3);
        // Three pixels of two bytes each. Copying them into 16-bit integers reads them in the
        // machine's own byte order.
        std::memcpy(values.data(), texture.getData().data(), 6);
        return values;
    };
    // The mixed pixel keeps 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10; shifted by 11, 5 and
    // 0 bits they add up to 0x11AA.
    EXPECT_EQ(packed(PixelFormat::RGB565), (std::vector<uint16_t>{0xF800, 0x07E0, 0x11AA}));
    // Here the upper half of each byte is kept, so 0x12, 0x34, 0x56, 0x78 give 0x1357.
    EXPECT_EQ(packed(PixelFormat::RGBA4444), (std::vector<uint16_t>{0xF00F, 0x0F0F, 0x1357}));
}

TEST(Texture2DTest, RendererDataIsDestroyedWhenReplacedReloadedOrFreed) {
    // Static, so that the destroy callback can reach it without capturing anything. It therefore
    // keeps its contents if the test is repeated in one process and has to be cleared first.
    static std::vector<int> destroyed;
    destroyed.clear();
    const auto destroy = [](void* data) { destroyed.push_back(*static_cast<int*>(data)); };
    // The texture stores only pointers to these numbers, so they must live until its last release.
    int first = 1;
    int second = 2;
    int third = 3;
    const uint8_t pixel[] = {1, 2, 3, 4};

    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithRGBA(pixel, 1, 1));
    texture->setRendererData(&first, destroy);
    texture->setRendererData(&first, destroy);  // the same data again is not destroyed
    EXPECT_TRUE(destroyed.empty());
    texture->setRendererData(&second, destroy);
    // Setting different data hands the old data to the callback it was set with.
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(texture->getRendererData(), &second);

    // New pixels need a new device texture.
    ASSERT_TRUE(texture->initWithRGBA(pixel, 1, 1, PixelFormat::RGBA4444));
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    // The slot is left empty rather than pointing at destroyed data.
    EXPECT_EQ(texture->getRendererData(), nullptr);

    texture->setRendererData(&third, destroy);
    // The last reference goes here, and the destructor hands over the data still in the slot.
    texture->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(Texture2DTest, RenderTargetsAndInvalidSizes) {
    Texture2D* target = Texture2D::createRenderTarget(64, 32);
    ASSERT_NE(target, nullptr);
    RefPtr<Texture2D> kept(target);
    // Drops the pool's reference, so that only the one held by kept is counted.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_TRUE(kept->isRenderTarget());
    // A render target has no pixels in main memory, yet it reports the size its picture takes: 64
    // * 32 * 4 = 8192 bytes.
    EXPECT_TRUE(kept->getData().empty());
    EXPECT_EQ(kept->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(kept->getMemorySize(), 64u * 32u * 4u);
    EXPECT_EQ(kept->getContentSize(), engine::Size(64, 32));

    EXPECT_EQ(Texture2D::createRenderTarget(0, 32), nullptr);
    Texture2D texture;
    const uint8_t pixel[] = {1, 2, 3, 4};
    EXPECT_FALSE(texture.initWithRGBA(nullptr, 1, 1));
    EXPECT_FALSE(texture.initWithRGBA(pixel, -1, 1));
    // The object that refused a null pointer and a negative width can still be initialised
    // properly.
    EXPECT_TRUE(texture.initWithRGBA(pixel, 1, 1));
    EXPECT_FALSE(texture.isRenderTarget());
    // The four bytes come back unchanged, so no precision was lost on the way.
    EXPECT_EQ(texture.getRGBAData(), std::vector<uint8_t>(pixel, pixel + 4));
}
