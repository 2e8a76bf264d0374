// OpponentMiniature: frame, clipping and background of the opponent's window.
#include "scenes/battle/OpponentMiniature.h"

#include <cmath>

#include "engine/ClippingRectangleNode.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "vorn/ScreenUnits.h"

// Builds the opponent's window from the space above the pathways: a frame layer, a clipping node
// drawn over it, and inside that a scaled node returned to the caller. Whatever is added to that
// node uses full screen coordinates; its scale shrinks the content and the clip cuts off what
// sticks out.
engine::Node* OpponentMiniature::build(engine::Node* scene, float pathwayTop) {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    const float unit = static_cast<float>(U);
    const float windowHeight = height - pathwayTop - unit;
    // The extra unit keeps the screen's proportions for a slightly taller picture. With a 1500 by
    // 1000 screen, pathwayTop 600 and unit 20, the window is 600 by 380 and the scale 0.4, so the
    // top 20 of the scaled 400 are clipped.
    const float windowWidth = (windowHeight + unit) * width / height;

    // A screen-sized layer behind the window: the part left of and below it shows as a frame.
    engine::LayerColor* frame =
        engine::LayerColor::create(engine::Color4B(FRAME_RED, FRAME_GREEN, FRAME_BLUE, 255), width, height);
    frame->setName("opponent_frame");
    frame->setPosition(width - windowWidth - unit, height - windowHeight - unit);
    scene->addChild(frame, Z_ORDER);

    engine::ClippingRectangleNode* clip = engine::ClippingRectangleNode::create(engine::Rect(
        std::ceil(width - windowWidth), std::ceil(height - windowHeight), windowWidth, windowHeight));
    clip->setName("opponent_clip");
    scene->addChild(clip, Z_ORDER);

    engine::Node* miniature = engine::Node::create();
    miniature->setName("opponent_miniature");
    miniature->setPosition(width - windowWidth, height - windowHeight);
    const float scale = windowWidth / width;
    miniature->setScale(scale);
    clip->addChild(miniature);

    engine::Sprite* background = engine::Sprite::create("graphics/bg_battle.jpg");
    if (!background) {
        engine::log("battle: missing background graphics/bg_battle.jpg for the opponent");
        return miniature;
    }
    background->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    const engine::Size& size = background->getContentSize();
    // Dividing by scale cancels the parent's scaling, so the image fills exactly the window.
    if (size.width > 0.0f && size.height > 0.0f)
        background->setScale(windowWidth / scale / size.width, windowHeight / scale / size.height);
    miniature->addChild(background);
    return miniature;
}
