// OpponentBadge: plate, icon and fitted name.
#include "scenes/battle/OpponentBadge.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/SystemFontLabel.h"
#include "scenes/common/FrameSprite.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

namespace {

// The icon and the name stay inside this fraction of the half width on either side.
constexpr float INNER_HALF_WIDTH = 0.45f;
constexpr float NAME_SIZE = 0.75f;

}  // namespace

engine::Node* OpponentBadge::create(float width, const std::string& opponentName) {
    engine::Node* badge = engine::Node::create();
    badge->setName("opponent_badge");
    engine::Sprite* plate = FrameSprite::create("ui/toast");
    const float plateWidth = plate->getContentSize().width;
    if (plateWidth > 0.0f) plate->setScale(width / plateWidth);
    badge->addChild(plate);
    const float cw = vorn::getNodeWorldWidth(plate);
    const float ch = vorn::getNodeWorldHeight(plate);
    badge->setContentSize(engine::Size(cw, ch));
    badge->setPosition(static_cast<float>(SCREEN_WIDTH) / 2.0f,
                       static_cast<float>(SCREEN_HEIGHT - U) - ch / 2.0f);

    engine::Sprite* icon = FrameSprite::createScaled("battle_ui/icon_multiplayer", ch / 2.0f);
    const float iconWidth = vorn::getNodeWorldWidth(icon);
    icon->setPositionX(-INNER_HALF_WIDTH * cw + iconWidth / 2.0f);
    badge->addChild(icon);

    const float right = icon->getPositionX() + iconWidth / 2.0f;
    const float room = INNER_HALF_WIDTH * cw - right;
    engine::SystemFontLabel* name =
        engine::SystemFontLabel::create(opponentName, "", NAME_SIZE * static_cast<float>(UI_U));
    name->setName("opponent_name");
    // Dark on the light plate, in the outline colour of the game's labels.
    name->setColor(engine::Color3B(26, 36, 59));
    name->setPositionX(right + room / 2.0f);
    const float nameWidth = name->getContentSize().width;
    if (nameWidth > 0.0f) name->setScale(std::min(1.0f, room / nameWidth));
    badge->addChild(name);
    return badge;
}
