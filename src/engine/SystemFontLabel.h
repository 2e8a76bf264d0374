// A text label drawn with a system TrueType font (SDL2_ttf), for names the game's bitmap font lacks.
#pragma once

#include <string>

#include "engine/Sprite.h"

namespace engine {

// Shows text that only the player or the network knows (an opponent's name), so it cannot come
// from the prepared bitmap font. The text is rendered white into a texture whenever it changes;
// the node's colour and opacity tint it like any sprite. Lines break at '\n' only.
class SystemFontLabel : public Sprite {
public:
    static constexpr const char* DEFAULT_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // fontName: a .ttf/.otf file (absolute or found through FileUtils); anything else, the
    // empty name included, uses DEFAULT_FONT_FILE. fontSize is the line height's scale in the
    // label's own units.
    static SystemFontLabel* create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithText(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    std::string getLabelText() const override { return _text; }
    void setFontSize(float fontSize);
    float getFontSize() const { return _fontSize; }
    const std::string& getFontName() const { return _fontName; }

protected:
    SystemFontLabel() = default;

private:
    void _render();
    std::string _fontFile() const;

    std::string _text;
    std::string _fontName;
    float _fontSize = 12.0f;
};

}  // namespace engine
