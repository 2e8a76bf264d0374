// ShopStyle: the shop's measures, sprites and standard labels.
#include "scenes/shop/ShopStyle.h"

#include <algorithm>
#include <sstream>

#include "engine/Node.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

namespace shop_style {

// Derives the shop's measures from the screen size and its units, and fits text into the room it
// is given. The sizes build on one another: the HUD size limits the item box, and the item box
// sets both text sizes. The wrapping helper ends by calling the scaling one, so it replaces the
// label's scale as well as its text.
float hudSize() {
    return std::min(7.0f * static_cast<float>(U), 2.5f * static_cast<float>(UI_U));
}

float itemSize() {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    // With a 1000 by 600 screen, U = 10 and a HUD size of 50, the height allows (540 - 120) / 4 =
    // 105 and the width 110, so 105 is used.
    return std::min(0.11f * width, (0.9f * height - 2.0f * (static_cast<float>(U) + hudSize())) / 4.0f);
}

float textSize() {
    return 0.31f * itemSize();
}

float decimalTextSize() {
    return 0.85f * textSize();
}

vorn::Text* createLabel(const std::string& text, float size, const engine::Color3B& color,
                        float letterSpacing) {
    vorn::Text* label = vorn::Text::create(text, FONT, size, color, letterSpacing);
    label->setOutline(1, OUTLINE_COLOR, 255);
    return label;
}

void fitToWidth(engine::Node* node, float contentWidth, float maxWidth, float scale) {
    // Content 200 wide at scale 1.5 would take 300; with a maxWidth of 240 the scale becomes 1.2.
    node->setScale(contentWidth * scale > maxWidth ? maxWidth / contentWidth : scale);
}

void wrapToWidth(vorn::Text* label, const std::string& text, float maxWidth) {
    // Measuring overwrites the label's text, so the flowed text has to be set again after the
    // loop.
    auto width = [label](const std::string& candidate) {
        label->setText(candidate);
        return label->getContentSize().width;
    };
    if (width(text) > maxWidth) {
        // Too wide as written: the words flow again, as many on a line as fit.
        std::istringstream words(text);
        std::string word, current, flowed;
        while (words >> word) {
            const std::string longer = current.empty() ? word : current + " " + word;
            // The first word of a line is accepted at any width, otherwise an empty line would be
            // put before it.
            if (!current.empty() && width(longer) > maxWidth) {
                flowed += current + "\n";
                current = word;
            } else {
                current = longer;
            }
        }
        label->setText(flowed + current);
    }
    // A single word wider than the room still has to fit.
    fitToWidth(label, label->getContentSize().width, maxWidth);
}

float pageArrowWidth() {
    return 0.065f * static_cast<float>(SCREEN_WIDTH);
}

float pageArrowInset() {
    return 0.75f * pageArrowWidth();
}

float maxPagePictureRight() {
    const float gap = 0.25f * pageArrowWidth();
    return static_cast<float>(SCREEN_WIDTH) - pageArrowInset() - pageArrowWidth() / 2.0f - gap;
}

}  // namespace shop_style
