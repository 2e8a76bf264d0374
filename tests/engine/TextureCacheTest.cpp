// TextureCache: one texture per file in the default pixel format, removal and the memory report.
#include <gtest/gtest.h>

#include "engine/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DataTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/MissingLookups.h"
#include "engine/base/RefPtr.h"

using engine::FileUtils;
using engine::RefPtr;
using engine::Texture2D;
using engine::TextureCache;
using PixelFormat = engine::Texture2D::PixelFormat;

namespace {

// Real image files (and one that only pretends to be one) in a temporary resource root.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script makes a half-transparent PNG, an opaque JPEG and two broken files. A PNG's
        // signature and IHDR chunk take 33 bytes, so the 40 kept in cut.png still give its size
        // but stop inside the head of the next chunk.
        const auto made = datatest::runPython(root, R"(
import os, sys
from PIL import Image
os.makedirs(sys.argv[1] + "/graphics", exist_ok=True)
Image.new("RGBA", (32, 16), (255, 255, 255, 136)).save(sys.argv[1] + "/graphics/atlas.png")
Image.new("RGB", (20, 10), (10, 20, 30)).save(sys.argv[1] + "/graphics/bg.jpg")
open(sys.argv[1] + "/graphics/text.png", "w").write("not a picture")
# Its header is whole, its pixels are cut off.
whole = open(sys.argv[1] + "/graphics/atlas.png", "rb").read()
open(sys.argv[1] + "/graphics/cut.png", "wb").write(whole[:40])
)",
                                              {root.path().string()});
        ASSERT_EQ(made.status, 0) << made.output;
        // Dropping the old instance first keeps paths resolved by an earlier test from being used
        // with this root.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setResourceRoot(root.path().string());
    }
    void TearDown() override {
        // The default format is static and tests change it, so it is put back here even when a
        // test stops at a failed assertion.
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
        engine::AutoreleasePool::getInstance()->clear();
        FileUtils::destroyInstance();
    }

    std::string path(const std::string& relative) const { return (root.path() / relative).string(); }

    datatest::TemporaryDirectory root;
    // Declared after root and therefore destroyed before it, but only once TearDown has run.
    TextureCache cache;
};

}  // namespace

TEST_F(TextureCacheTest, LoadsEachFileOnceInTheDefaultFormat) {
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D* atlas = cache.addImage("graphics/atlas.png");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getPixelFormat(), PixelFormat::RGBA4444);
    // RGBA4444 packs four 4-bit channels into 2 bytes, so 32 x 16 pixels take 1024 bytes.
    EXPECT_EQ(atlas->getMemorySize(), 32u * 16u * 2u);
    EXPECT_EQ(atlas->getRGBAData()[3], 0x88);  // alpha 136 kept in 16 steps: 0x8 → 0x88
    EXPECT_EQ(atlas->getPath(), path("graphics/atlas.png"));

    // Cached: same object, whatever the default says now; found by full or relative path.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB888);
    // The default is now RGB888, so a second load would show up as another object in another
    // format.
    EXPECT_EQ(cache.addImage("graphics/atlas.png"), atlas);
    EXPECT_EQ(cache.addImage(path("graphics/atlas.png")), atlas);
    EXPECT_EQ(cache.getTextureForKey(path("graphics/atlas.png")), atlas);
    EXPECT_EQ(cache.getTextureForKey("graphics/atlas.png"), atlas);
    EXPECT_EQ(cache.getKeyForTexture(atlas), path("graphics/atlas.png"));

    Texture2D* background = cache.addImage("graphics/bg.jpg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(background->getMemorySize(), 20u * 10u * 3u);

    EXPECT_EQ(cache.addImage("graphics/missing.png"), nullptr);
    EXPECT_EQ(cache.addImage("graphics/text.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("graphics/missing.png"), nullptr);
    // Neither the missing file nor the unreadable one leaves an entry behind; only the atlas and
    // the background count.
    EXPECT_EQ(cache.getTextureCount(), 2u);

    EXPECT_EQ(cache.getTotalMemorySize(), 32u * 16u * 2u + 20u * 10u * 3u);
    // The report names textures by full path, and rc=1 shows that the cache alone holds each one,
    // since addImage hands out a pointer the caller does not own. The total is 1024 + 600 = 1624
    // bytes, which rounds to 0.00 MB.
    EXPECT_EQ(cache.getCachedTextureInfo(), "\"" + path("graphics/atlas.png") +
                                                "\" rc=1 32x16 RGBA4444 1024 bytes\n\"" +
                                                path("graphics/bg.jpg") + "\" rc=1 20x10 RGB888 600 bytes\n" +
                                                "2 textures, 1624 bytes (0.00 MB)\n");
}

TEST_F(TextureCacheTest, RemovalReleasesOnlyTheCachesReference) {
    RefPtr<Texture2D> kept(cache.addImage("graphics/atlas.png"));
    Texture2D* dropped = cache.addImage("graphics/bg.jpg");
    ASSERT_TRUE(kept && dropped);
    // One reference is the cache's, the other is held by kept.
    EXPECT_EQ(kept->getReferenceCount(), 2u);

    // Unused means held by the cache alone: the background goes, the atlas stays because of kept.
    // From here on dropped must not be dereferenced, so the test asks by key instead.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("graphics/bg.jpg"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("graphics/atlas.png"), kept.get());

    cache.removeTextureForKey("graphics/atlas.png");
    EXPECT_EQ(cache.getTextureCount(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // still alive for its holder

    // Loading again after removal makes a new texture.
    Texture2D* reloaded = cache.addImage("graphics/atlas.png");
    EXPECT_NE(reloaded, nullptr);
    // The comparison is meaningful because kept still holds the old texture, so its address cannot
    // have been reused.
    EXPECT_NE(reloaded, kept.get());
    cache.removeTexture(reloaded);
    EXPECT_EQ(cache.getTextureCount(), 0u);

    const uint8_t pixel[] = {1, 2, 3, 4};
    auto* generated = new Texture2D();
    ASSERT_TRUE(generated->initWithRGBA(pixel, 1, 1));
    cache.addTexture(generated, "generated");
    // Gives up the creator's reference from new. The cache must have taken its own in addTexture,
    // or the lookup below would find a dead object.
    generated->release();
    EXPECT_EQ(cache.getTextureForKey("generated"), generated);
    cache.addImage("graphics/bg.jpg");
    cache.removeAllTextures();
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, PicturesForLaterAreDecodedOnFirstUse) {
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB888);
    Texture2D* later = cache.addImageOnFirstUse("graphics/bg.jpg");
    // Changed before anything is decoded, to show that the format is settled when the texture is
    // requested and not when its pixels are first read.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->isDecoded());
    EXPECT_EQ(later->getContentSize(), engine::Size(20, 10)) << "the size comes from the header";
    EXPECT_EQ(later->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(cache.addImage("graphics/bg.jpg"), later) << "one texture per file, decoded or not";
    EXPECT_FALSE(later->isDecoded());

    // The first read decodes: the same pixels an eager load gives.
    TextureCache eager;
    // A second cache is needed because the first would hand back the same texture. The default
    // must be RGB888 again so that both textures hold pixels in the same format.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB888);
    Texture2D* now = eager.addImage("graphics/bg.jpg");
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(later->getData(), now->getData());
    EXPECT_TRUE(later->isDecoded());
    EXPECT_TRUE(later->isOpaque());

    // Pixels from a file can be dropped (the renderer keeps its own copy) and are read again.
    const engine::PixelBytes pixels = now->getData();
    // The copy in pixels was taken first, as this call drops the texture's own bytes.
    now->releaseFilePixels();
    EXPECT_FALSE(now->isDecoded());
    // Asked between two isDecoded checks: the opacity found by the earlier decode has to outlive
    // the pixels.
    EXPECT_TRUE(now->isOpaque());
    EXPECT_FALSE(now->isDecoded()) << "known without decoding again";
    EXPECT_EQ(now->getData(), pixels);
    Texture2D generated;
    // Only the first 2 * 2 * 4 = 16 bytes of pixels are read.
    ASSERT_TRUE(generated.initWithRGBA(pixels.data(), 2, 2, PixelFormat::RGBA8888));
    generated.releaseFilePixels();
    EXPECT_TRUE(generated.isDecoded()) << "generated pixels exist nowhere else";

    EXPECT_EQ(cache.addImageOnFirstUse("graphics/text.png"), nullptr) << "no header, no texture";
    // A picture that fails to decode when first used is reported once, and stays without pixels.
    engine::MissingLookups::reset();
    Texture2D* cut = cache.addImageOnFirstUse("graphics/cut.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getContentSize(), engine::Size(32, 16));
    EXPECT_TRUE(cut->getData().empty());
    // The repeated read is deliberate: the counter below must stay at 1, so a failed decode is not
    // reported again.
    EXPECT_TRUE(cut->getData().empty());
    EXPECT_EQ(engine::MissingLookups::get(engine::MissingLookups::Kind::TEXTURE), 1);
    // Placed after the counter check, so this missing file has no part in that count.
    EXPECT_EQ(cache.addImageOnFirstUse("graphics/none.png"), nullptr);
}
