// BattleHudStyle: the battle HUD's shared measures and the way it makes its labels.
#pragma once

#include <string>

namespace vorn {
class Text;
}  // namespace vorn

// The HUD, the scene and its messages all size themselves from the same two measures.
namespace battle_hud {

// z-order of the pause button; the pause popup sits one below it and the end popup one above.
constexpr int PAUSE_BUTTON_Z_ORDER = 2;

// The base length of HUD items: min(7 U, 2.5 UI_U).
float hudSize();
// 0 on a 4:3 screen, 1 on 16:9.
float aspectFactor();
// A white label in the default font with the standard dark outline.
vorn::Text* createOutlinedText(const std::string& text, float size);

}  // namespace battle_hud
