// BattleHudStyle: measures, sprites and labels of the battle HUD.
#include "scenes/battle/BattleHudStyle.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "util/Globals.h"
#include "vorn/Text.h"

namespace battle_hud {

float hudSize() {
    return std::min(7.0f * static_cast<float>(U), 2.5f * static_cast<float>(UI_U));
}

float aspectFactor() {
    const float ratio = static_cast<float>(SCREEN_WIDTH) / static_cast<float>(SCREEN_HEIGHT);
    return (ratio - 1.3333334f) / 0.44444442f;
}

engine::Sprite* createSprite(const std::string& frame) {
    engine::Sprite* sprite = nullptr;
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        sprite = engine::Sprite::createWithSpriteFrameName(frame);
    }
    if (!sprite) {
        engine::log("battle: missing frame %s", frame.c_str());
        sprite = engine::Sprite::create();
    }
    return sprite;
}

engine::Sprite* createScaledSprite(const std::string& frame, float height) {
    engine::Sprite* sprite = createSprite(frame);
    const float contentHeight = sprite->getContentSize().height;
    if (contentHeight > 0.0f) sprite->setScale(height / contentHeight);
    return sprite;
}

vorn::Text* createOutlinedText(const std::string& text, float size) {
    vorn::Text* label = vorn::Text::create(text, "default", size, engine::Color3B::WHITE, 0.0f);
    label->setOutline(1, engine::Color3B(26, 36, 59), 255);
    return label;
}

}  // namespace battle_hud
