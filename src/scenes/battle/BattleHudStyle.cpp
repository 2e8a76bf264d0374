// BattleHudStyle: measures, sprites and labels of the battle HUD.
#include "scenes/battle/BattleHudStyle.h"

#include <algorithm>

#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

namespace battle_hud {

// Supplies sizes and labels computed from the screen units, so that callers need no layout state.
float hudSize() {
    return std::min(7.0f * static_cast<float>(U), 2.5f * static_cast<float>(UI_U));
}

float aspectFactor() {
    const float ratio = static_cast<float>(SCREEN_WIDTH) / static_cast<float>(SCREEN_HEIGHT);
    // Linear and not clamped: 3:2 gives (1.5 - 1.3333) / 0.4444 = 0.375, and screens wider than
    // 16:9 exceed 1.
    return (ratio - 1.3333334f) / 0.44444442f;
}

vorn::Text* createOutlinedText(const std::string& text, float size) {
    vorn::Text* label = vorn::Text::create(text, "default", size, engine::Color3B::WHITE, 0.0f);
    label->setOutline(1, engine::Color3B(26, 36, 59), 255);
    return label;
}

}  // namespace battle_hud
