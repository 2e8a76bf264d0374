// ShopStyle: the shop's measures and standard labels.
#pragma once

#include <string>

#include "engine/base/Color.h"

namespace engine {
class Node;
}
namespace vorn {
class Text;
}

namespace shop_style {

constexpr const char* FONT = "default";
inline const engine::Color3B OUTLINE_COLOR{26, 36, 59};
// Favourable numbers (the gain of an upgrade).
inline const engine::Color3B GAIN_COLOR{26, 187, 91};

// HUD size S = min(7 U, 2.5 UI_U).
float hudSize();
// Height of an item box: min(0.11 W, (0.9 H - 2 (U + S)) / 4).
float itemSize();
// Value text sizes: T for integer items, T' = 0.85 T for decimal ones.
float textSize();
float decimalTextSize();

// The page arrows: width 0.065 W, their centres 0.75 of that in from the screen's sides.
float pageArrowWidth();
float pageArrowInset();
// The widest a page's picture may be beside the item boxes: its right edge keeps clear of the
// right arrow on any screen shape.
float maxPagePictureRight();

// A label in the game's font with the standard outline.
vorn::Text* createLabel(const std::string& text, float size, const engine::Color3B& color,
                        float letterSpacing = 0.0f);
// Gives the node the scale, or less where its content would be wider than maxWidth at that scale:
// a long text (or number) shrinks into its place instead of running over what lies beside it.
void fitToWidth(engine::Node* node, float contentWidth, float maxWidth, float scale = 1.0f);
// Sets the label's text; one wider than maxWidth (in the label's own units) is broken into lines
// at spaces anew, so that no line is wider.
void wrapToWidth(vorn::Text* label, const std::string& text, float maxWidth);

}  // namespace shop_style
