// vorn::Text: the game's bitmap-font label with lines, alignment, outline, italic and number tweens.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Color.h"
#include "vorn/TweenNode.h"

namespace vorn {

// Every text on screen is one of these. Glyphs are single sprite frames named
// "<font>/<resolution>/<code>" (outline images "<font>/<resolution>/_<code>"), prepared at four
// resolutions; a label picks the smallest resolution that still reaches its size and scales a glyph
// container to it. Glyphs of one label come from one atlas, and every line keeps its outline images
// in front of its glyphs in the child order, so a whole label is drawn in one batch.
class Text : public TweenNode {
public:
    static constexpr int NUM_RESOLUTIONS = 4;
    static constexpr float ITALIC_SKEW = 12.0f;

    static Text* create(const std::string& text, const std::string& fontName, float size,
                        const engine::Color3B& color, float letterSpacing);
    ~Text() override = default;

    // Replaces the text and rebuilds every glyph, outline and line.
    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    std::string getLabelText() const override { return _text; }
    // The lines' box as aligned and anchored.
    engine::Rect getContentBox() const override;

    // Colours the glyphs only; outline images keep the outline colour.
    void setColor(const engine::Color3B& color) override;
    const engine::Color3B& getColor() const { return _color; }
    float getLetterSpacing() const { return _letterSpacing; }

    // Width 1 puts one outline image behind each glyph, width n (2n - 1)^2 of them. A width <= 0
    // never removes an outline that is already there.
    void setOutline(int width, const engine::Color3B& color, int opacity);
    // The glyph container sits at factor x content height.
    void setAnchorPointY(float factor);
    // -1 left end of every line at the origin, 0 centred, 1 right end at the origin.
    void setAlignment(int alignment);
    void setItalic(bool italic);

    // Adds to the position and scale keys: "digits#i" shows the value rounded to an integer,
    // "digits#f<n>" with n decimals; a ">" in the key appends what follows it ("digits#i>%").
    void updateTweenAction(float value, const std::string& key) override;

    const std::string& getResolutionName() const { return _resolutionName; }
    float getLineHeight() const { return _lineHeight; }
    // The scaled node that holds one child per line.
    engine::Node* getGlyphContainer() const { return _glyphContainer; }

    // "large", "medium", "small", and "tiny" for anything else.
    static const char* resolutionName(int resolution);
    // The resolution a label of the given size uses with these reference heights (0 = not prepared).
    static int chooseResolution(const std::array<float, NUM_RESOLUTIONS>& heights, float size);

protected:
    Text() = default;
    bool initWithText(const std::string& text, const std::string& fontName, float size,
                      const engine::Color3B& color, float letterSpacing);

private:
    // Content heights of each resolution's "0" glyph, measured once per font.
    static const std::array<float, NUM_RESOLUTIONS>& _referenceLineHeights(const std::string& fontName);
    std::string _frameName(int code, bool outline) const;
    engine::Node* _beginLine(float y);
    void _endLine(engine::Node* line, float x);

    static std::map<std::string, std::array<float, NUM_RESOLUTIONS>> REFERENCE_LINE_HEIGHTS;

    float _lineHeight = 0.0f;
    std::string _resolutionName;
    std::string _text;
    std::string _fontName;
    engine::Color3B _color;
    float _letterSpacing = 0.0f;
    float _anchorY = 0.5f;
    int32_t _alignment = 0;
    bool _italic = false;
    int32_t _outlineWidth = 0;
    engine::Color3B _outlineColor;
    int32_t _outlineOpacity = 255;
    engine::Node* _glyphContainer = nullptr;
};

}  // namespace vorn
