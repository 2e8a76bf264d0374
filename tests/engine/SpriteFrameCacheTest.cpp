// SpriteFrameCache: frame lists of every format written by Python's plistlib, and their lifetime.
#include <gtest/gtest.h>

#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DataTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"

using engine::FileUtils;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;
using engine::Vec2;

namespace {

// One atlas per format in graphics/hd (the texture named relative to the list), plus broken lists.
const char* const MAKE_ATLASES = R"(
import os, plistlib, sys
from PIL import Image
root = sys.argv[1]
os.makedirs(root + "/graphics/hd", exist_ok=True)
def atlas(name, frames, fmt, texture=None, real=None):
    Image.new("RGBA", (64, 64), (255, 0, 0, 255)).save(root + "/graphics/hd/" + name + ".png")
    metadata = {"format": fmt, "size": "{64,64}"}
    if texture is not None:
        metadata["textureFileName"] = texture
    if real is not None:
        metadata["realTextureFileName"] = real
    with open(root + "/graphics/hd/" + name + ".plist", "wb") as f:
        plistlib.dump({"frames": frames, "metadata": metadata}, f)

atlas("format0", {"f0/a": {"x": 1, "y": 2, "width": 10, "height": 20, "offsetX": 1.5, "offsetY": -2.0,
                           "originalWidth": 12, "originalHeight": -24},
                  "f0/no_size": {"x": 1, "y": 2}}, 0, texture="format0.png")
atlas("format1", {"f1/a": {"frame": "{{3,4},{5,6}}", "offset": "{0,1}", "sourceSize": "{7,8}", "rotated": True}},
      1, texture="format1.png")
atlas("format2", {"f2/rotated": {"frame": "{{10,12},{30,20}}", "offset": "{-1,2}", "rotated": True,
                                 "sourceColorRect": "{{0,0},{30,20}}", "sourceSize": "{32,24}"},
                  "f2/upright": {"frame": "{{0,40},{8,8}}", "offset": "{0,0}", "rotated": False,
                                 "sourceSize": "{8,8}"},
                  "f2/broken": {"frame": "{{0,40},{8}}", "offset": "{0,0}"},
                  "f2/not_a_dict": "x"}, 2, texture="ignored.png", real="format2.png")
atlas("format3", {"f3/a": {"textureRect": "{{5,6},{20,10}}", "spriteSize": "{20,10}", "spriteOffset": "{2,-3}",
                           "spriteSourceSize": "{26,18}", "textureRotated": True, "aliases": ["f3/alias", 7]}},
      3, texture="format3.png")
# Same frame name as format2's; no texture name: the list's own name with .png.
atlas("duplicate", {"f2/upright": {"frame": "{{1,1},{2,2}}", "offset": "{0,0}", "sourceSize": "{2,2}"}}, 2)
atlas("future", {"f9/a": {"frame": "{{1,1},{2,2}}"}}, 9, texture="future.png")
with open(root + "/graphics/hd/no_texture.plist", "wb") as f:
    plistlib.dump({"frames": {"x": {"frame": "{{1,1},{2,2}}"}}, "metadata": {"format": 2,
                   "textureFileName": "absent.png"}}, f)
open(root + "/graphics/hd/garbage.plist", "w").write("<plist><dict><key>frames</key>")
)";

// Real atlases made by Python in a temporary resource root, loaded through a private texture cache.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The atlases must be on disk before any list is loaded. If the script fails, its own
        // output becomes the failure message.
        const auto made = datatest::runPython(root, MAKE_ATLASES, {root.path().string()});
        ASSERT_EQ(made.status, 0) << made.output;
        // Dropping the old instance first keeps paths set by earlier tests out of this one.
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setResourceRoot(root.path().string());
        // The first path lets a test name a list as "format2.plist", the second as
        // "graphics/hd/format2.plist".
        FileUtils::getInstance()->setSearchPaths({"graphics/hd", ""});
        frames = SpriteFrameCache::getInstance();
        // The cache gets the address of a fixture member, so it must not outlive the fixture. The
        // private cache also lets a test drop all textures without touching anyone else's.
        frames->setTextureCache(&textures);
    }
    // The frame cache goes first, while the texture cache it points to still exists, and the pool
    // then lets go of references still pending. The default pixel format and FileUtils are shared
    // by the whole process, so they are reset to keep one test's settings and temporary root from
    // reaching the next.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        FileUtils::destroyInstance();
    }

    datatest::TemporaryDirectory root;
    TextureCache textures;
    // The shared instance, fetched in SetUp and destroyed in TearDown; tests do not release it.
    SpriteFrameCache* frames = nullptr;
};

// The geometry expected for one frame of one list. rect is the rectangle as the list writes it: a
// rotated frame keeps its upright width and height, such as 30 x 20 for "f2/rotated".
struct FrameCase {
    const char* list;
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size originalSize;
};

}  // namespace

TEST_F(SpriteFrameCacheTest, ReadsEveryFormatsGeometry) {
    // Format 0 writes an original height of -24, which is read as 24. Format 1 ignores the
    // "rotated" key, so its frame counts as upright although the list says True. In format 3 an
    // alias finds the same geometry as the frame's own name, and the number 7 among the aliases
    // does no harm.
    const FrameCase cases[] = {
        {"format0.plist", "f0/a", Rect(1, 2, 10, 20), false, Vec2(1.5f, -2), Size(12, 24)},
        {"format1.plist", "f1/a", Rect(3, 4, 5, 6), false, Vec2(0, 1), Size(7, 8)},
        {"format2.plist", "f2/rotated", Rect(10, 12, 30, 20), true, Vec2(-1, 2), Size(32, 24)},
        {"format2.plist", "f2/upright", Rect(0, 40, 8, 8), false, Vec2(0, 0), Size(8, 8)},
        {"format3.plist", "f3/a", Rect(5, 6, 20, 10), true, Vec2(2, -3), Size(26, 18)},
        {"format3.plist", "f3/alias", Rect(5, 6, 20, 10), true, Vec2(2, -3), Size(26, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two lists occur twice in the table, so this also checks that adding a list already
        // loaded succeeds.
        ASSERT_TRUE(frames->addSpriteFramesWithFile(c.list));
        EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(c.list));
        SpriteFrame* frame = frames->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->getRectInPixels(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffset(), c.offset);
        EXPECT_EQ(frame->getOriginalSize(), c.originalSize);
        // The texture named in the metadata, beside the list, shared with direct loads.
        const std::string texture = std::string(c.list).substr(0, std::string(c.list).find('.')) + ".png";
        // The texture is cached under its full path. For format2 this also shows that
        // realTextureFileName is preferred, as its textureFileName says "ignored.png".
        EXPECT_EQ(frame->getTexture(),
                  textures.getTextureForKey((root.path() / "graphics/hd" / texture).string()));
        // Loading the same picture by a relative path has to return the very same object, not a
        // second copy.
        EXPECT_EQ(frame->getTexture(), textures.addImage("graphics/hd/" + texture));
    }
    // Entries that do not read are skipped; the rest of their list loads.
    EXPECT_FALSE(frames->hasSpriteFrame("f0/no_size"));
    // Its size is written "{8}", with one number instead of two, so there is no rectangle to read.
    EXPECT_FALSE(frames->hasSpriteFrame("f2/broken"));
    EXPECT_FALSE(frames->hasSpriteFrame("f2/not_a_dict"));
    EXPECT_EQ(frames->getSpriteFrameByName("unknown"), nullptr);
}

TEST_F(SpriteFrameCacheTest, AtlasTexturesTakeTheDefaultFormat) {
    // The format is set before the list is added, because the texture is converted when it is
    // loaded.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    ASSERT_TRUE(frames->addSpriteFramesWithFile("graphics/hd/format2.plist"));
    EXPECT_EQ(frames->getSpriteFrameByName("f2/upright")->getTexture()->getPixelFormat(),
              Texture2D::PixelFormat::RGBA4444);
}

TEST_F(SpriteFrameCacheTest, FailingListsAreNotMarkedLoaded) {
    for (const char* list : {"missing.plist", "garbage.plist", "no_texture.plist", "future.plist"}) {
        SCOPED_TRACE(list);
        // The names checked below belong to no_texture.plist ("x") and future.plist ("f9/a"): a
        // missing texture and an unknown format number must both leave the cache without frames.
        frames->addSpriteFramesWithFile(list);
        EXPECT_FALSE(frames->hasSpriteFrame("x"));
        EXPECT_FALSE(frames->hasSpriteFrame("f9/a"));
    }
    EXPECT_FALSE(frames->addSpriteFramesWithFile("missing.plist"));
    EXPECT_FALSE(frames->addSpriteFramesWithFile("garbage.plist"));
    EXPECT_FALSE(frames->addSpriteFramesWithFile("no_texture.plist"));
    // The list itself can be read here and only its texture is absent, yet that is enough to keep
    // it from being marked as loaded.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("no_texture.plist"));
}

TEST_F(SpriteFrameCacheTest, FirstFrameOfANameWinsAndRemovalFollowsTheLists) {
    ASSERT_TRUE(frames->addSpriteFramesWithFile("format2.plist"));
    // This list also defines "f2/upright", with the rectangle (1, 1, 2, 2). Loading it succeeds,
    // but the frame already cached under that name stays.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("duplicate.plist"));
    SpriteFrame* upright = frames->getSpriteFrameByName("f2/upright");
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->getRect(), Rect(0, 40, 8, 8));

    // Removing the duplicate's list leaves the frame it did not add.
    frames->removeSpriteFramesFromFile("duplicate.plist");
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("duplicate.plist"));
    // The same pointer is expected, not an equal frame: the entry from format2.plist was never
    // touched.
    EXPECT_EQ(frames->getSpriteFrameByName("f2/upright"), upright);

    // A frame in use survives removeUnusedSpriteFrames (once the frame's autoreleases are done); its
    // list must then be added again.
    RefPtr<SpriteFrame> used(upright);
    // References waiting in the pool would make every frame look used, and "f2/rotated" would then
    // survive the next call.
    engine::AutoreleasePool::getInstance()->clear();
    frames->removeUnusedSpriteFrames();
    EXPECT_EQ(frames->getSpriteFrameByName("f2/upright"), upright);
    EXPECT_FALSE(frames->hasSpriteFrame("f2/rotated"));
    // One of the list's frames is gone, so the list no longer counts as loaded. Were it still
    // marked, adding it again could not bring "f2/rotated" back.
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("format2.plist"));
    ASSERT_TRUE(frames->addSpriteFramesWithFile("format2.plist"));
    EXPECT_TRUE(frames->hasSpriteFrame("f2/rotated"));
    // Empties the pool again, so that the reference counts below include only lasting owners.
    engine::AutoreleasePool::getInstance()->clear();

    // Frames keep their texture alive after the texture cache lets go of it.
    Texture2D* texture = upright->getTexture();
    // From here on the frames alone own the texture, one reference each.
    textures.removeAllTextures();
    EXPECT_EQ(texture->getReferenceCount(), 2u);  // f2/upright and f2/rotated
    // Both entries leave the cache. "f2/rotated" has no other owner and gives up its reference,
    // while "f2/upright" lives on in the test's RefPtr and keeps its own.
    frames->removeSpriteFramesFromTexture(texture);
    EXPECT_FALSE(frames->hasSpriteFrame("f2/rotated"));
    EXPECT_EQ(texture->getReferenceCount(), 1u);  // the frame the test holds

    ASSERT_TRUE(frames->addSpriteFramesWithFile("format3.plist"));
    // The alias and "f3/a" name one frame, so removing it by either name removes both.
    frames->removeSpriteFrameByName("f3/alias");
    EXPECT_FALSE(frames->hasSpriteFrame("f3/a"));
    EXPECT_FALSE(frames->hasSpriteFrame("f3/alias"));
}

TEST_F(SpriteFrameCacheTest, FramesAddedByHand) {
    const uint8_t pixel[] = {1, 2, 3, 4};
    RefPtr<Texture2D> texture(new Texture2D());
    // RefPtr takes a reference of its own, so the one that came with new is given back, leaving
    // the RefPtr as sole owner.
    texture->release();
    ASSERT_TRUE(texture->initWithRGBA(pixel, 1, 1));
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "pixel");
    ASSERT_TRUE(frames->hasSpriteFrame("pixel"));
    SpriteFrame* copy = frames->getSpriteFrameByName("pixel")->clone();
    EXPECT_EQ(copy->getTexture(), texture.get());
    // No original size was passed when the frame was made, so it equals the size of the rectangle,
    // and the clone keeps it.
    EXPECT_EQ(copy->getOriginalSize(), Size(1, 1));

    // A texture passed in takes the place of the one named in the metadata, here and in the two
    // calls with a file below.
    frames->addSpriteFramesWithDictionary(FileUtils::getInstance()->getValueMapFromFile("format1.plist"),
                                          texture);
    EXPECT_EQ(frames->getSpriteFrameByName("f1/a")->getTexture(), texture.get());
    EXPECT_TRUE(frames->addSpriteFramesWithFile("format3.plist", texture.get()));
    EXPECT_EQ(frames->getSpriteFrameByName("f3/a")->getTexture(), texture.get());
    EXPECT_TRUE(frames->addSpriteFramesWithFile("format0.plist", "graphics/hd/format2.png"));
    // The bare name and "graphics/hd/format2.png" lead to the same file through the two search
    // paths, so both find one cached texture.
    EXPECT_EQ(frames->getSpriteFrameByName("f0/a")->getTexture(), textures.getTextureForKey("format2.png"));
    // Clears the frame added by hand as well as those from lists, and forgets which lists were
    // loaded.
    frames->removeSpriteFrames();
    EXPECT_FALSE(frames->hasSpriteFrame("pixel"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("format3.plist"));
}
