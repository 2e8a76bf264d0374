// Pictures drawn by the SDL renderer offscreen, checked at probe points: one table, one tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "HeadlessScreen.h"
#include "engine/ClippingNode.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

constexpr int TOLERANCE = 5;  // per channel: rounding of the software rasteriser and blending

const Color4B RED(255, 0, 0, 255);
const Color4B GREEN(0, 255, 0, 255);
const Color4B BLUE(0, 0, 255, 255);
const Color4B WHITE(255, 255, 255, 255);
// Also what a probe reads where nothing was drawn, so black in a table row mostly means that the
// picture must not reach that point.
const Color4B BLACK(0, 0, 0, 255);

// The design area is 200 x 150 with its origin at the lower left and y growing upwards; points
// outside it lie in the borders.
struct Probe {
    float x, y;  // design coordinates
    Color4B expected;
};

// The build function fills an empty scene, which is then shown and read at the probes. Probes keep
// some distance from edges, so that rounding there does not decide a result.
struct PictureCase {
    const char* name;
    std::function<void(Scene*)> build;
    std::vector<Probe> probes;
};

// Returns null when the sprite cannot be created; add() then reports it. Each name goes with one
// size and colour throughout this table.
Sprite* solid(const char* name, int width, int height, const Color4B& color, float x, float y) {
    Sprite* sprite = Sprite::create(HeadlessScreen::solidImage(name, width, height, color));
    if (sprite) sprite->setPosition(x, y);
    return sprite;
}

// A 20 x 20 sprite of one colour stored in the given pixel format.
Sprite* formatted(Texture2D::PixelFormat format, const Color4B& colour, float x, float y) {
    std::vector<uint8_t> pixels;
    // The pixels are given as RGBA whatever the format; initWithRGBA converts them, and that
    // conversion is what the format case checks.
    for (int i = 0; i < 20 * 20; ++i) pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
    auto* texture = new Texture2D();
    Sprite* sprite =
        texture->initWithRGBA(pixels.data(), 20, 20, format) ? Sprite::createWithTexture(texture) : nullptr;
    // The creator's reference is dropped whether or not a sprite was made. A sprite keeps the
    // texture alive; without one nothing here needs it.
    texture->release();
    if (sprite) sprite->setPosition(x, y);
    return sprite;
}

// Adds a sprite or fails the case early with a readable message.
Sprite* add(Node* parent, Sprite* sprite) {
    EXPECT_NE(sprite, nullptr) << "sprite not created";
    if (sprite) parent->addChild(sprite);
    return sprite;
}

// Leaves out alpha, which close() does not compare either.
std::string describe(const Color4B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The channels become int before the subtraction, so the difference can be negative and abs()
// gives the true distance.
bool close(const Color4B& a, const Color4B& b) {
    return std::abs(a.r - b.r) <= TOLERANCE && std::abs(a.g - b.g) <= TOLERANCE &&
           std::abs(a.b - b.b) <= TOLERANCE;
}

const std::vector<PictureCase>& cases() {
    // Probes follow from the geometry. Scaling 20 x 20 by 2 and 0.5 gives x 30 to 70 and y 45 to
    // 55, so (67, 50) is red and (73, 50) black. A skew of 45 degrees moves the row 8 above the
    // centre 8 to the right, to x 48 to 68. Turning a width of 40 by 60 degrees about y halves it
    // to x 90 to 110. In the gradient, y 148 of 150 gives red 255 * 148 / 150, about 252.
    static const std::vector<PictureCase> table = {
        {"sprite_position",
         [](Scene* s) { add(s, solid("red20", 20, 20, RED, 50, 50)); },
         {{50, 50, RED}, {42, 58, RED}, {58, 42, RED}, {63, 50, BLACK}, {50, 63, BLACK}, {37, 50, BLACK}}},
        {"sprite_scale",
         [](Scene* s) { add(s, solid("red20", 20, 20, RED, 50, 50))->setScale(2.0f, 0.5f); },
         {{67, 50, RED}, {33, 50, RED}, {73, 50, BLACK}, {50, 58, BLACK}, {50, 53, RED}}},
        {"sprite_rotation_clockwise",
         [](Scene* s) { add(s, solid("bar40x10", 40, 10, RED, 100, 75))->setRotation(45.0f); },
         {{110, 65, RED}, {90, 85, RED}, {110, 85, BLACK}, {90, 65, BLACK}}},
        {"sprite_rotation_quarter",
         [](Scene* s) { add(s, solid("bar40x10", 40, 10, RED, 100, 75))->setRotation(90.0f); },
         {{100, 92, RED}, {100, 58, RED}, {117, 75, BLACK}, {83, 75, BLACK}}},
        {"sprite_skew_x",
         [](Scene* s) { add(s, solid("red20", 20, 20, RED, 50, 50))->setSkewX(45.0f); },
         {{65, 58, RED}, {42, 58, BLACK}, {35, 42, RED}, {58, 42, BLACK}}},
        {"sprite_rotation_3d_y",
         [](Scene* s) { add(s, solid("red40x20", 40, 20, RED, 100, 75))->setRotation3D(Vec3(0, 60, 0)); },
         {{100, 75, RED}, {93, 75, RED}, {107, 75, RED}, {114, 75, BLACK}, {86, 75, BLACK}}},
        {"sprite_opacity_and_colour",
         [](Scene* s) {
             // White at opacity 128 over black leaves 128 in each channel.
             add(s, solid("white20", 20, 20, WHITE, 50, 50))->setOpacity(128);
             Sprite* tinted = add(s, solid("white20", 20, 20, WHITE, 100, 50));
             // The tint multiplies the texture's channels, so white becomes exactly the tint
             // colour.
             tinted->setColor(Color3B(0, 255, 0));
         },
         {{50, 50, Color4B(128, 128, 128, 255)}, {100, 50, GREEN}}},
        {"texture_pixel_formats_keep_their_channels_and_precision",
         [](Scene* s) {
             using Format = Texture2D::PixelFormat;
             add(s, formatted(Format::RGBA8888, Color4B(31, 31, 31, 255), 20, 20));
             add(s, formatted(Format::RGBA4444, Color4B(31, 31, 31, 255), 50, 20));
             // Pure primaries here and in the next two sprites: channels stored or read in the
             // wrong order would show as another colour.
             add(s, formatted(Format::RGB888, GREEN, 80, 20));
             add(s, formatted(Format::RGB565, BLUE, 110, 20));
             add(s, formatted(Format::RGBA4444, RED, 140, 20));
             // White over black shows the stored alpha directly: 0x88 gives 136 per channel, where
             // an unrounded 128 would lie outside the tolerance.
             add(s, formatted(Format::RGBA4444, Color4B(255, 255, 255, 128), 170, 20));
         },
         // 4 bits keep the high nibble of 31 and repeat it: 0x11; alpha 128 becomes 0x88.
         {{20, 20, Color4B(31, 31, 31, 255)},
          {50, 20, Color4B(17, 17, 17, 255)},
          {80, 20, GREEN},
          {110, 20, BLUE},
          {140, 20, RED},
          {170, 20, Color4B(136, 136, 136, 255)}}},
        {"cascaded_opacity",
         [](Scene* s) {
             Node* parent = Node::create();
             // The parent draws nothing itself; with cascading on, its 64 scales the child's full
             // opacity, and white over black reads 64.
             parent->setCascadeOpacityEnabled(true);
             parent->setOpacity(64);
             s->addChild(parent);
             add(parent, solid("white20", 20, 20, WHITE, 50, 50));
         },
         {{50, 50, Color4B(64, 64, 64, 255)}}},
        {"layer_colour_stays_inside_the_design_area",
         [](Scene* s) {
             // From (-100, -100) the layer reaches to (300, 300), past the design area on all four
             // sides, so only the viewport can keep the borders black.
             LayerColor* layer = LayerColor::create(BLUE, 400, 400);
             layer->setPosition(-100, -100);
             s->addChild(layer);
         },
         // Rows -20 and 170 lie in the borders above and below the design area.
         {{5, 5, BLUE}, {195, 145, BLUE}, {100, 170, BLACK}, {100, -20, BLACK}}},
        {"layer_gradient_top_to_bottom",
         [](Scene* s) { s->addChild(LayerGradient::create(RED, BLUE)); },
         {{100, 148, Color4B(252, 0, 3, 255)},
          {100, 2, Color4B(3, 0, 252, 255)},
          {100, 75, Color4B(128, 0, 128, 255)}}},
        {"additive_blend",
         [](Scene* s) {
             s->addChild(LayerColor::create(GREEN));
             // Red is added to the green below it, giving yellow. The sprite ends at x 60, so the
             // probe at x 70 reads the plain background.
             add(s, solid("red20", 20, 20, RED, 50, 50))->setBlendFunc(BlendFunc::ADDITIVE);
         },
         {{50, 50, Color4B(255, 255, 0, 255)}, {70, 50, GREEN}}},
        {"clipping_rectangle_cuts_the_child",
         [](Scene* s) {
             // The rectangle is in the node's own coordinates and moves with it, to 20 to 70 on
             // both axes. The child spans -5 to 95, so it reaches past each side and every edge
             // seen is the clip's.
             ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
             clip->setPosition(20, 20);
             s->addChild(clip);
             add(clip, solid("red100", 100, 100, RED, 25, 25));
         },
         {{45, 45, RED}, {22, 22, RED}, {75, 45, BLACK}, {45, 75, BLACK}, {15, 45, BLACK}, {45, 15, BLACK}}},
        {"nested_clips_intersect",
         [](Scene* s) {
             ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
             // The two rectangles share only 50 to 100 on both axes. (120, 75) lies in the inner
             // one alone and must stay black, which shows that the inner clip does not replace the
             // outer.
             ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(50, 50, 100, 100));
             s->addChild(outer);
             outer->addChild(inner);
             LayerColor* fill = LayerColor::create(RED);
             inner->addChild(fill);
             add(s, solid("blue20", 20, 20, BLUE, 150, 20));  // after the clips: not clipped
         },
         {{75, 75, RED}, {25, 75, BLACK}, {75, 25, BLACK}, {120, 75, BLACK}, {150, 20, BLUE}}},
        {"disjoint_clips_draw_nothing",
         [](Scene* s) {
             ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
             // 0 to 50 and 100 to 150 have nothing in common. An empty intersection must draw
             // nothing, and not be taken for having no clip.
             ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(100, 100, 50, 50));
             s->addChild(outer);
             outer->addChild(inner);
             inner->addChild(LayerColor::create(RED));
         },
         {{25, 25, BLACK}, {125, 125, BLACK}, {100, 75, BLACK}}},
        {"clipping_node_with_rectangular_stencil",
         [](Scene* s) {
             // The stencil only gives the shape, x 80 to 120 and y 50 to 90. Its white must not
             // appear: the inside shows the red child.
             LayerColor* stencil = LayerColor::create(WHITE, 40, 40);
             stencil->setPosition(80, 50);
             ClippingNode* clip = ClippingNode::create(stencil);
             s->addChild(clip);
             clip->addChild(LayerColor::create(RED));
         },
         {{100, 70, RED}, {130, 70, BLACK}, {100, 40, BLACK}}},
        {"global_order_beats_tree_order",
         [](Scene* s) {
             // Added first, blue would lie under red by tree order; its higher global order puts
             // it on top. They overlap from x 50 to 60, so the probe at 55 tells which one won.
             add(s, solid("blue20", 20, 20, BLUE, 50, 50))->setGlobalZOrder(1.0f);
             add(s, solid("red20", 20, 20, RED, 60, 50));
         },
         {{55, 50, BLUE}, {67, 50, RED}, {43, 50, BLUE}}},
        {"negative_local_z_draws_below_the_parent",
         [](Scene* s) {
             Sprite* parent = add(s, solid("red20", 20, 20, RED, 50, 50));
             // The position counts from the parent's lower left corner at (40, 40), so the child
             // is centred at (60, 50). At x 55 both cover the point and red must win; at 67 only
             // the child is there.
             Sprite* below = solid("blue20", 20, 20, BLUE, 20, 10);
             parent->addChild(below, -1);
         },
         {{55, 50, RED}, {67, 50, BLUE}}},
        {"render_texture_shown_by_its_sprite",
         [](Scene* s) {
             RenderTexture* target = RenderTexture::create(40, 40);
             // A failed ASSERT leaves only this lambda. The test itself goes on, shows the scene
             // as far as it was built and reads the probes.
             ASSERT_NE(target, nullptr);
             target->setPosition(100, 75);
             s->addChild(target);
             Sprite* mark = Sprite::create(HeadlessScreen::solidImage("red10", 10, 10, RED));
             ASSERT_NE(mark, nullptr);
             // The mark fills only the lower left 10 x 10 of the target. Being off centre, it
             // shows whether the result is upside down or mirrored.
             mark->setPosition(5, 5);
             // Clears to opaque green and directs drawing into the texture until end(). The mark
             // is never added to the scene; visitNode() draws it into the target.
             target->beginWithClear(0, 1, 0, 1);
             target->visitNode(mark);
             target->end();
             // The same texture as a plain sprite, flipped as the common engines need it.
             Sprite* copy = Sprite::createWithTexture(target->getSprite()->getTexture());
             // Unflipped, the red corner would appear at the top, near (25, 90), where a probe
             // expects green.
             copy->setFlippedY(true);
             copy->setPosition(40, 75);
             s->addChild(copy);
         },
         {{85, 60, RED},
          {110, 85, GREEN},
          {85, 90, GREEN},
          {115, 60, GREEN},
          {125, 75, BLACK},
          {25, 60, RED},
          {25, 90, GREEN}}},
        {"render_texture_cleared_outside_begin",
         [](Scene* s) {
             RenderTexture* target = RenderTexture::create(20, 20);
             ASSERT_NE(target, nullptr);
             // Called without begin and end around it: clearing has to reach the texture by
             // itself.
             target->clear(1, 0, 0, 1);
             target->setPosition(50, 50);
             s->addChild(target);
             RenderTexture* cleared = RenderTexture::create(20, 20);
             // Filled with opaque blue first, so that there is something to remove. If the second
             // clear were blended instead of written, the blue would stay.
             cleared->clear(0, 0, 1, 1);
             cleared->clear(0, 0, 0, 0);  // clearing replaces pixels, transparent included
             cleared->setPosition(100, 50);
             // The strip covers only y 0 to 20 and does not reach the sprite at y 40 to 60, so the
             // black probe there sees the empty screen through the transparent texture.
             s->addChild(LayerColor::create(GREEN, 200, 20));
             s->addChild(cleared);
         },
         {{50, 50, RED}, {100, 50, BLACK}, {100, 10, GREEN}}},
    };
    return table;
}

class SdlRendererPixelTest : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(SdlRendererPixelTest, DrawsTheExpectedPixels) {
    const PictureCase& picture = cases()[GetParam()];
    HeadlessScreen screen;
    ASSERT_TRUE(screen.isReady());
    Scene* scene = Scene::create();
    picture.build(scene);
    screen.show(scene);
    // Remembers any mismatch, so that all probes are reported and the picture is saved once, after
    // the loop.
    bool matched = true;
    for (const Probe& probe : picture.probes) {
        const Color4B actual = screen.designPixel(probe.x, probe.y);
        if (!close(actual, probe.expected)) {
            matched = false;
            // Records the failure without leaving the test, so the remaining probes are still
            // read.
            ADD_FAILURE() << picture.name << " at (" << probe.x << ", " << probe.y << "): expected "
                          << describe(probe.expected) << ", drew " << describe(actual);
        }
    }
    if (!matched) {
        const auto dir = std::filesystem::path(PYRAVEL_BINARY_DIR) / "test-output" / "engine-sdl";
        std::filesystem::create_directories(dir);
        // Named after the case, so pictures of different failing cases do not overwrite each
        // other.
        const auto path = dir / (std::string(picture.name) + ".actual.png");
        screen.savePng(path.string());
        ADD_FAILURE() << "picture written to " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SdlRendererPixelTest, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Test names come from the rows, so a new row needs a unique name
                             // made of letters, digits and underscores.
                             return cases()[info.param].name;
                         });

// Headless runs skip rasterising frames nobody looks at; what a render texture receives in such a
// frame must still be there when a later frame shows it.
TEST(SdlRendererRasterisingTest, RenderTargetsAreDrawnInFramesThatAreOnlyCounted) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.isReady());
    // Switched off before anything is drawn into the target, so the target's content belongs to
    // the time when frames are only counted.
    screen.renderer().setRasterising(false);
    RenderTexture* target = RenderTexture::create(20, 20);
    ASSERT_NE(target, nullptr);
    Sprite* mark = Sprite::create(HeadlessScreen::solidImage("red20", 20, 20, RED));
    ASSERT_NE(mark, nullptr);
    // Centred in a target of its own size, the mark covers it fully. Blue in the final picture
    // would mean that the clear arrived but the sprite did not.
    mark->setPosition(10, 10);
    target->beginWithClear(0, 0, 1, 1);
    target->visitNode(mark);
    target->end();
    target->setPosition(50, 50);
    Scene* scene = Scene::create();
    scene->addChild(target);
    screen.show(scene, 1);
    EXPECT_EQ(screen.designPixel(50, 50), BLACK) << "a counted frame draws nothing on screen";
    screen.renderer().setRasterising(true);
    // The target is not drawn into again between the two frames, so the red has to have been kept
    // from the counted one.
    screen.show(scene, 1);
    EXPECT_TRUE(close(screen.designPixel(50, 50), RED)) << describe(screen.designPixel(50, 50));
}
