// Opaque pictures drawn with an alpha blend are copied: the same pixels, without blending them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HeadlessScreen.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

// The background shares no channel with the red sprite: red in a result measures the sprite's
// part, green what shows through.
const Color4B GREEN(0, 255, 0, 255);

// One texture and how it is drawn, with the SDL blend mode the renderer should choose and the
// colour that should result. Both are checked, since a copy and a blend can give the same pixels.
struct OpaqueCase {
    const char* name;
    Texture2D::PixelFormat format;
    uint8_t texelAlpha;  // of the 20 x 20 red texture's middle texel; the rest is opaque
    uint8_t opacity;
    BlendFunc blend;
    SDL_BlendMode expectedMode;
    Color4B expectedMiddle;  // over a green background
};

const std::vector<OpaqueCase>& cases() {
    // The blended colours follow from alpha. 0xef kept as four bits is 0xe, read back as 0xee =
    // 238, so red is 238 and green 255 - 238 = 17. Opacity 128 on an opaque texture gives red 128
    // and green 127.
    static const std::vector<OpaqueCase> table = {
        {"rgb_texture_is_copied", Texture2D::PixelFormat::RGB888, 255, 255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_NONE, Color4B(255, 0, 0, 255)},
        {"rgb565_texture_is_copied", Texture2D::PixelFormat::RGB565, 255, 255, BlendFunc::ALPHA_PREMULTIPLIED,
         SDL_BLENDMODE_NONE, Color4B(255, 0, 0, 255)},
        {"opaque_rgba_texture_is_copied", Texture2D::PixelFormat::RGBA8888, 255, 255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_NONE, Color4B(255, 0, 0, 255)},
        // One translucent texel is enough to blend the whole texture.
        {"translucent_texel_blends", Texture2D::PixelFormat::RGBA8888, 0, 255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_BLEND, GREEN},
        // RGBA4444 keeps four bits of alpha: 0xf0 reads back as opaque, 0xef does not.
        {"rgba4444_nearly_opaque_is_opaque", Texture2D::PixelFormat::RGBA4444, 0xf0, 255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_NONE, Color4B(255, 0, 0, 255)},
        {"rgba4444_below_is_blended", Texture2D::PixelFormat::RGBA4444, 0xef, 255,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_BLEND, Color4B(238, 17, 0, 255)},
        {"faded_opaque_texture_blends", Texture2D::PixelFormat::RGB888, 255, 128,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, SDL_BLENDMODE_BLEND, Color4B(128, 127, 0, 255)},
        {"additive_stays_additive", Texture2D::PixelFormat::RGB888, 255, 255, BlendFunc::ADDITIVE,
         SDL_BLENDMODE_ADD, Color4B(255, 255, 0, 255)},
    };
    return table;
}

// Builds a red 20 x 20 texture whose alpha differs in one texel at most. Returns null when the
// texture cannot be initialised, which the test checks before using the sprite.
Sprite* redSprite(Texture2D::PixelFormat format, uint8_t middleAlpha) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 20 * 20; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
    // Row 10, column 10, four bytes per pixel, alpha last: byte 843.
    pixels[(10 * 20 + 10) * 4 + 3] = middleAlpha;
    auto* texture = new Texture2D();
    Sprite* sprite =
        texture->initWithRGBA(pixels.data(), 20, 20, format) ? Sprite::createWithTexture(texture) : nullptr;
    // Nearest sampling, so the middle pixel shows that texel alone.
    texture->setAliasTexParameters();
    // Gives up the reference from new; from here on the sprite keeps the texture alive.
    texture->release();
    return sprite;
}

// Allows 3 per channel for rounding in blending and leaves alpha out. The 8-bit channels are
// widened to int before subtracting, so a negative difference does not wrap.
bool close(const Color4B& a, const Color4B& b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

class SdlRendererOpaqueTest : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(SdlRendererOpaqueTest, CopiesOnlyWhatBlendingWouldLeaveUnchanged) {
    const OpaqueCase& c = cases()[GetParam()];
    HeadlessScreen screen;
    ASSERT_TRUE(screen.isReady());
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(GREEN));
    Sprite* sprite = redSprite(c.format, c.texelAlpha);
    ASSERT_NE(sprite, nullptr);
    // Centred here, the sprite covers design x 90 to 110 and y 65 to 85, which holds both points
    // read below.
    sprite->setPosition(100, 75);
    sprite->setOpacity(c.opacity);
    sprite->setBlendFunc(c.blend);
    scene->addChild(sprite);
    screen.show(scene);

    // Starts as a mode no case expects, so a value that was never filled in cannot pass.
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    // Read after the frame is shown, because it is drawing that leaves the chosen mode on the SDL
    // texture.
    ASSERT_EQ(SDL_GetTextureBlendMode(screen.renderer().textureFor(sprite->getTexture()), &mode), 0);
    EXPECT_EQ(mode, c.expectedMode);
    // The middle texel covers design (100..101, 74..75).
    const Color4B middle = screen.designPixel(100.5f, 74.5f);
    EXPECT_TRUE(close(middle, c.expectedMiddle))
        << int(middle.r) << ", " << int(middle.g) << ", " << int(middle.b);
    // Away from the middle the texture is opaque red wherever the middle texel differs.
    const Color4B edge = screen.designPixel(92, 68);
    // With texel alpha 255 the texture is uniform, so the edge looks like the middle, faded or
    // not. In the other rows only the middle texel may let green through.
    const Color4B expectedEdge = c.texelAlpha == 255 ? c.expectedMiddle : Color4B(255, 0, 0, 255);
    EXPECT_TRUE(close(edge, expectedEdge)) << int(edge.r) << ", " << int(edge.g) << ", " << int(edge.b);
}

INSTANTIATE_TEST_SUITE_P(Opaque, SdlRendererOpaqueTest, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return cases()[info.param].name;
                         });

TEST(SdlRendererOpaqueLayerTest, UntexturedQuadsAreCopiedOnlyWhenOpaque) {
    // Alpha 100 over green leaves 255 - 100 = 155 of green and adds 100 of blue; alpha 255 must
    // hide the green completely.
    for (const uint8_t alpha : {uint8_t(255), uint8_t(100)}) {
        HeadlessScreen screen;
        ASSERT_TRUE(screen.isReady());
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(GREEN));
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, alpha), 50, 50));
        screen.show(scene);
        SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
        // Without a texture the mode is kept on the SDL renderer itself. The blue layer is added
        // last, so the mode read here is the one left by drawing it.
        SDL_GetRenderDrawBlendMode(screen.renderer().getSdlRenderer(), &mode);
        EXPECT_EQ(mode, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const Color4B pixel = screen.designPixel(25, 25);
        EXPECT_TRUE(close(pixel, alpha == 255 ? Color4B(0, 0, 255, 255) : Color4B(0, 155, 100, 255)))
            << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b);
    }
}
