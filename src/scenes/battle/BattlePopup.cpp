// BattlePopup: the frame every battle popup shares, a veiled container around a popup picture.
#include "scenes/battle/BattlePopup.h"

#include "engine/Action.h"
#include "engine/BlendFunc.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

// Prepares a hidden, half-size popup in the middle of the screen for the derived popups to fill
// and animate. They call this first, since the content size and picture scale it sets are the
// basis of their layout, and later pass their show and hide animations to runShowOrHideAction.
// Cascading opacity lets one fade on the container carry veil, picture and content along.
bool BattlePopup::initWithPicture(const std::string& frame, float height) {
    if (!Node::init()) return false;
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float screenHeight = static_cast<float>(SCREEN_HEIGHT);
    setCascadeOpacityEnabled(true);
    setPosition(width / 2.0f, screenHeight / 2.0f);
    setVisible(false);
    setOpacity(0);
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * width, 2.0f * screenHeight);
    // Reaches one full screen size from the centre to each side, so the veil spans the screen even
    // at half scale.
    veil->setPosition(-width, -screenHeight);
    veil->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(veil);
    _picture = FrameSprite::createScaled(frame, height);
    addChild(_picture, 0, PICTURE_TAG);
    setContentSize(engine::Size(vorn::getNodeWorldWidth(_picture), vorn::getNodeWorldHeight(_picture)));
    // Measured at full size: the popup waits at half scale until it is shown.
    setScale(0.5f);
    ActionUtil::bindPopupSwingAnimation(this, {}, 3.0f, 6.0f);
    return true;
}

engine::Rect BattlePopup::getContentBox() const {
    const engine::Size& size = getContentSize();
    return engine::Rect(-size.width / 2.0f, -size.height / 2.0f, size.width, size.height);
}

bool BattlePopup::containsPoint(const engine::Vec2& point) const {
    return vorn::isWorldPointInNode(point, this);
}

void BattlePopup::runShowOrHideAction(engine::FiniteTimeAction* action) {
    // One tag for both directions, so a hide takes over from a running show and the reverse.
    ActionUtil::replaceAction(this, SHOW_ACTION_TAG, action);
}
