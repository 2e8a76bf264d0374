// Sprite geometry from textures and atlas frames (trimmed, rotated, flipped) and its draw command.
#include <gtest/gtest.h>

#include <vector>

#include "RecordingRenderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::RecordingRenderer;

namespace {

// One 200 x 100 texture for every sprite; the drawn quad is read back from a recording renderer.
class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Opaque white, four bytes per pixel: 200 * 100 * 4 = 80,000 bytes.
        std::vector<uint8_t> pixels(200 * 100 * 4, 255);
        _texture = new Texture2D();
        ASSERT_TRUE(_texture->initWithRGBA(pixels.data(), 200, 100));
    }
    void TearDown() override {
        // Released before the base class checks for leaks, since the texture was created after the
        // count was taken.
        _texture->release();
        EngineTest::TearDown();
    }

    // Draws the sprite alone and returns its first quad. The sprite must have something to draw,
    // as the quad is read without a further check. The reference points into the recorded commands
    // and is valid only until the next call, which clears them.
    const Quad& drawn(Sprite* sprite) {
        _renderer.commands.clear();
        sprite->visit(_renderer, Mat4::IDENTITY, 0);
        EXPECT_EQ(_renderer.commands.size(), 1u);
        return _renderer.commands.back().quads.front();
    }

    Texture2D* _texture = nullptr;
    RecordingRenderer _renderer;
};

// Compares the corners with a small tolerance, since they come from divisions, and prints the
// actual coordinates when one differs.
void expectTexCoords(const Quad& q, Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr) {
    EXPECT_TRUE(q.bl.texCoord.fuzzyEquals(bl, 1e-6f)) << q.bl.texCoord.x << "," << q.bl.texCoord.y;
    EXPECT_TRUE(q.br.texCoord.fuzzyEquals(br, 1e-6f)) << q.br.texCoord.x << "," << q.br.texCoord.y;
    EXPECT_TRUE(q.tl.texCoord.fuzzyEquals(tl, 1e-6f)) << q.tl.texCoord.x << "," << q.tl.texCoord.y;
    EXPECT_TRUE(q.tr.texCoord.fuzzyEquals(tr, 1e-6f)) << q.tr.texCoord.x << "," << q.tr.texCoord.y;
}

TEST_F(SpriteTest, WholeTextureIsCentredOnItsPosition) {
    Sprite* sprite = Sprite::createWithTexture(_texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(200, 100));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    sprite->setPosition(300, 200);
    sprite->setOpacity(128);
    sprite->setColor(Color3B(255, 0, 10));
    const Quad& q = drawn(sprite);
    EXPECT_EQ(_renderer.commands[0].texture, _texture);
    EXPECT_EQ(_renderer.commands[0].blend, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The anchor is the middle, so the quad reaches half the size to each side of (300, 200): 100
    // across and 50 up and down.
    EXPECT_EQ(q.bl.position, Vec3(200, 150, 0));
    EXPECT_EQ(q.tr.position, Vec3(400, 250, 0));
    // Positions grow upwards but texture rows are counted from the top, so the bottom corners have
    // v = 1 and the top ones v = 0.
    expectTexCoords(q, {0, 1}, {1, 1}, {0, 0}, {1, 0});
    EXPECT_EQ(q.tl.color, Color4B(255, 0, 10, 128));

    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    // Each colour channel is scaled by the opacity: 255 becomes 128, and 10 * 128 / 255 is about
    // 5. Alpha itself stays 128.
    EXPECT_EQ(drawn(sprite).tl.color, Color4B(128, 0, 5, 128)) << "premultiplied colours";
}

// Flags of one atlas frame and the texture coordinates expected at the four corners of its quad.
struct FrameCase {
    const char* name;
    bool rotated, flipX, flipY;
    Vec2 bl, br, tl, tr;
};

// A 40x20 picture trimmed from 60x30, stored at (100, 50) in the 200x100 texture.
const FrameCase FRAME_CASES[] = {
    {"upright", false, false, false, {0.5f, 0.7f}, {0.7f, 0.7f}, {0.5f, 0.5f}, {0.7f, 0.5f}},
    {"upright flipped x", false, true, false, {0.7f, 0.7f}, {0.5f, 0.7f}, {0.7f, 0.5f}, {0.5f, 0.5f}},
    {"upright flipped y", false, false, true, {0.5f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.7f}, {0.7f, 0.7f}},
    // Stored turned clockwise: 20 across, 40 down.
    {"rotated", true, false, false, {0.5f, 0.5f}, {0.5f, 0.9f}, {0.6f, 0.5f}, {0.6f, 0.9f}},
    {"rotated flipped x", true, true, false, {0.5f, 0.9f}, {0.5f, 0.5f}, {0.6f, 0.9f}, {0.6f, 0.5f}},
};

TEST_F(SpriteTest, AtlasFramesMapTheirRegionAndKeepTheUntrimmedSize) {
    for (const FrameCase& c : FRAME_CASES) {
        SCOPED_TRACE(c.name);
        // The rectangle has the picture's upright size, 40 x 20, even for rotated frames, which
        // take up 20 x 40 in the texture.
        SpriteFrame* frame = SpriteFrame::createWithTexture(_texture, Rect(100, 50, 40, 20), c.rotated,
                                                            Vec2(5, -2), Size(60, 30));
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), frame);
        EXPECT_EQ(sprite->getContentSize(), Size(60, 30));
        // With the anchor and position at the origin, the quad's corners are directly the place of
        // the trimmed picture inside the 60 x 30 box.
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const Quad& q = drawn(sprite);
        // Upright, u runs from 100/200 = 0.5 to 140/200 = 0.7 and v from 50/100 = 0.5 to 70/100 =
        // 0.7. Rotated, the sides swap, so u ends at 120/200 = 0.6 and v at 90/100 = 0.9. Flipping
        // only swaps corners.
        expectTexCoords(q, c.bl, c.br, c.tl, c.tr);
        // Trimmed box: (60-40)/2 + offset, mirrored when flipped.
        float x = 10 + (c.flipX ? -5 : 5);
        // The vertical margin is (30 - 20) / 2 = 5. Unflipped, the picture starts at (15, 3);
        // flipped both ways it would start at (5, 7).
        float y = 5 + (c.flipY ? 2 : -2);
        EXPECT_EQ(q.bl.position, Vec3(x, y, 0));
        EXPECT_EQ(q.tr.position, Vec3(x + 40, y + 20, 0));
    }
}

TEST_F(SpriteTest, SwitchingFramesAndMissingFrames) {
    Sprite* sprite = Sprite::createWithTexture(_texture, Rect(0, 0, 50, 50));
    EXPECT_EQ(sprite->getContentSize(), Size(50, 50));
    SpriteFrame* frame = SpriteFrame::createWithTexture(_texture, Rect(10, 10, 20, 30));
    sprite->setSpriteFrame(frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // The new frame brings its own size: 50 x 50 gives way to 20 x 30.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 30));
    EXPECT_EQ(sprite->getTextureRect(), Rect(10, 10, 20, 30));
    // Both factories answer an unknown name with null rather than an empty sprite.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);

    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    _renderer.commands.clear();
    // Visited directly, because drawn() expects exactly one command, and a sprite without a
    // texture must emit none.
    empty->visit(_renderer, Mat4::IDENTITY, 0);
    EXPECT_TRUE(_renderer.commands.empty());
}

}  // namespace
