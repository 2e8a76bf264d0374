// vorn::Text: resolution choice, line layout, outline images and the digit tween keys.
#include "vorn/Text.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "util/StringHelpers.h"

namespace vorn {

namespace {

// Outline images are offset in steps of this fraction of the line height.
constexpr float OUTLINE_STEP = 0.05f;
// This and the next two factors are fractions of the line height, so the layout is computed in the
// unscaled units of the glyph container.
constexpr float SPACE_ADVANCE = 0.3f;
constexpr float GLYPH_GAP = 0.04f;
constexpr float LETTER_SPACING_FACTOR = 0.075f;
constexpr char16_t SPACE = 32;
constexpr char16_t LINE_FEED = 10;

// Gives null for a frame that is not in the cache; callers treat that as a missing glyph and skip
// it.
engine::Sprite* glyphImage(const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame != nullptr ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

// Shared by all labels. Entries are added but never erased here, and a std::map does not move its
// elements, so references handed out by _referenceLineHeights stay valid.
std::map<std::string, std::array<float, Text::NUM_RESOLUTIONS>> Text::REFERENCE_LINE_HEIGHTS;

Text* Text::create(const std::string& text, const std::string& fontName, float size,
                   const engine::Color3B& color, float letterSpacing) {
    auto* label = new (std::nothrow) Text();
    if (label != nullptr && label->initWithText(text, fontName, size, color, letterSpacing)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

const char* Text::resolutionName(int resolution) {
    switch (resolution) {
        case 0:
            return "large";
        case 1:
            return "medium";
        case 2:
            return "small";
        default:
            return "tiny";
    }
}

// Indices run from large (0) to tiny (3). The search starts at the first prepared resolution,
// which stays the choice when the size exceeds every height; with nothing prepared the result is
// 0.
int Text::chooseResolution(const std::array<float, NUM_RESOLUTIONS>& heights, float size) {
    int chosen = 0;
    while (chosen < NUM_RESOLUTIONS && heights[chosen] == 0.0f) {
        ++chosen;
    }
    if (chosen == NUM_RESOLUTIONS) {
        return 0;
    }
    // The last match wins, which relies on heights falling with the index. With heights 96, 48,
    // 24, 12 and size 30, index 1 matches and 2 and 3 do not, so medium is used and scaled by 30 /
    // 48 = 0.625.
    for (int i = 1; i < NUM_RESOLUTIONS; ++i) {
        if (heights[i] != 0.0f && size <= heights[i]) {
            chosen = i;
        }
    }
    return chosen;
}

const std::array<float, Text::NUM_RESOLUTIONS>& Text::_referenceLineHeights(const std::string& fontName) {
    auto found = REFERENCE_LINE_HEIGHTS.find(fontName);
    if (found != REFERENCE_LINE_HEIGHTS.end()) {
        return found->second;
    }
    std::array<float, NUM_RESOLUTIONS> heights{};
    bool any = false;
    for (int i = 0; i < NUM_RESOLUTIONS; ++i) {
        engine::Sprite* zero = glyphImage(fontName + "/" + resolutionName(i) + "/48");
        heights[i] = zero != nullptr ? zero->getContentSize().height : 0.0f;
        any = any || heights[i] != 0.0f;
    }
    if (!any) {
        // Not kept: the font's atlas may simply not be loaded yet, and a cached miss would leave
        // every later label of this font without a size for the rest of the process.
        static std::array<float, NUM_RESOLUTIONS> missing{};
        engine::log("vorn::Text: font \"%s\" has no glyph \"0\" in any resolution", fontName.c_str());
        return missing;
    }
    // Kept as soon as one resolution has the glyph; the others stay 0, which chooseResolution
    // reads as not prepared.
    return REFERENCE_LINE_HEIGHTS.emplace(fontName, heights).first->second;
}

bool Text::initWithText(const std::string& text, const std::string& fontName, float size,
                        const engine::Color3B& color, float letterSpacing) {
    if (!TweenNode::init()) {
        return false;
    }
    _fontName = fontName;
    const auto& heights = _referenceLineHeights(fontName);
    const int resolution = chooseResolution(heights, size);
    _resolutionName = resolutionName(resolution);
    // Without any reference height the label still works at its requested size (its glyphs, if any,
    // are shown unscaled), so callers never get a null label for a missing font.
    _lineHeight = heights[resolution] != 0.0f ? heights[resolution] : size;

    setCascadeOpacityEnabled(true);
    _glyphContainer = engine::Node::create();
    _glyphContainer->setCascadeOpacityEnabled(true);
    _glyphContainer->setScale(_lineHeight != 0.0f ? size / _lineHeight : 1.0f);
    addChild(_glyphContainer);

    // These fields must be set before setText, which applies them to the new glyphs. Width 0 makes
    // that first build skip the outline.
    _color = color;
    _letterSpacing = letterSpacing;
    _anchorY = 0.5f;
    _alignment = 0;
    _italic = false;
    _outlineWidth = 0;
    setText(text);
    return true;
}

std::string Text::_frameName(int code, bool outline) const {
    return _fontName + "/" + _resolutionName + (outline ? "/_" : "/") + intToString(code);
}

// Each line is its own node, so that setAlignment can shift it by its own width.
engine::Node* Text::_beginLine(float y) {
    engine::Node* line = engine::Node::create();
    line->setCascadeOpacityEnabled(true);
    line->setPosition(0.0f, y);
    _glyphContainer->addChild(line);
    return line;
}

// The line keeps its width in unscaled units, while the label's own size is in scaled ones. The
// maximum makes the label as wide as its widest line; the height stays 0 until setText has placed
// all lines.
void Text::_endLine(engine::Node* line, float x) {
    line->setContentSize(engine::Size(x, _lineHeight));
    const float width = std::max(x * _glyphContainer->getScale(), getContentSize().width);
    setContentSize(engine::Size(width, 0.0f));
}

void Text::setText(const std::string& text) {
    _text = text;
    // A malformed sequence becomes U+FFFD, which no font has: it is skipped like any missing glyph.
    const std::u16string codes = engine::Utf8::toUtf16(text);
    _glyphContainer->removeAllChildren();
    // Reset first, because _endLine only ever widens the label and would otherwise keep the width
    // of the previous text.
    setContentSize(engine::Size(0.0f, 0.0f));

    // With line height 100 and letter spacing 2 the gap is (0.04 + 0.15) * 100 = 19 units. It
    // follows each glyph, the last of a line included; a space adds 30 units and no gap.
    const float advanceGap = (GLYPH_GAP + LETTER_SPACING_FACTOR * _letterSpacing) * _lineHeight;
    float x = 0.0f;
    // The y of a line is its vertical centre, so the first line's top edge lies at the container's
    // origin and later lines go downwards.
    float y = -0.5f * _lineHeight;
    engine::Node* line = _beginLine(y);
    for (char16_t code : codes) {
        if (code == SPACE) {
            x += SPACE_ADVANCE * _lineHeight;
        } else if (code == LINE_FEED) {
            _endLine(line, x);
            y -= _lineHeight;
            x = 0.0f;
            line = _beginLine(y);
        } else if (engine::Sprite* glyph = glyphImage(_frameName(code, false))) {
            // The tag carries the character code: setOutline builds the outline's frame name from
            // it, and setColor recognises glyphs by a tag other than 0.
            glyph->setTag(code);
            glyph->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            glyph->setPosition(x, 0.0f);
            line->addChild(glyph);
            x += glyph->getContentSize().width + advanceGap;
        }
    }
    _endLine(line, x);
    y -= _lineHeight;

    // After n lines y is -(n + 0.5) line heights, so the result is n scaled line heights: two
    // lines of 48 at scale 0.625 give 60. An empty text has height 0.
    const float height =
        line->getChildrenCount() > 0 ? -(0.5f * _lineHeight + y) * _glyphContainer->getScale() : 0.0f;
    setContentSize(engine::Size(getContentSize().width, height));

    // The rebuild dropped the old images, so the look is applied again. The anchor needs the final
    // height, the alignment the finished line widths, and the italic comes last so that it also
    // skews the outline images.
    setColor(_color);
    if (_outlineWidth > 0) {
        const int width = _outlineWidth;
        // Cleared before the call, since setOutline answers an existing outline by calling
        // setText, and the two would recurse without end.
        _outlineWidth = 0;
        setOutline(width, _outlineColor, _outlineOpacity);
    }
    setAnchorPointY(_anchorY);
    setAlignment(_alignment);
    setItalic(_italic);
}

void Text::setColor(const engine::Color3B& color) {
    _color = color;
    // Kept in the node as well, so colour actions that read the node's colour start from this one.
    engine::Node::setColor(color);
    for (engine::Node* line : _glyphContainer->getChildren()) {
        for (engine::Node* image : line->getChildren()) {
            if (image->getTag() != 0) {
                image->setColor(color);
            }
        }
    }
}

// An outlined label stores the new values and rebuilds through setText, which comes back here with
// the width cleared and reaches the loops below. A label without an outline gets its images added
// directly.
void Text::setOutline(int width, const engine::Color3B& color, int opacity) {
    if (_outlineWidth > 0) {
        if (width > 0) {
            _outlineWidth = width;
            _outlineColor = color;
            _outlineOpacity = opacity;
        }
        setText(_text);
        return;
    }
    if (width <= 0) {
        return;
    }
    _outlineWidth = width;
    _outlineColor = color;
    _outlineOpacity = opacity;
    const float step = OUTLINE_STEP * _lineHeight;
    for (engine::Node* line : _glyphContainer->getChildren()) {
        // Copied: the outline images join the same line while its glyphs are walked.
        const std::vector<engine::Node*> glyphs(line->getChildren().begin(), line->getChildren().end());
        for (engine::Node* glyph : glyphs) {
            const std::string frameName = _frameName(glyph->getTag(), true);
            const float centreX = glyph->getPositionX() + 0.5f * glyph->getContentSize().width;
            // Offsets run from 1 - width to width - 1 on both axes: width 2 gives -1, 0, 1 and so
            // nine images, 0.05 line heights apart.
            for (int dx = 1 - width; dx <= width - 1; ++dx) {
                for (int dy = 1 - width; dy <= width - 1; ++dy) {
                    engine::Sprite* outline = glyphImage(frameName);
                    if (outline == nullptr) {
                        continue;
                    }
                    // Tag 0 keeps setColor from repainting the outline in the glyph colour.
                    outline->setTag(0);
                    outline->setPosition(centreX + static_cast<float>(dx) * step,
                                         glyph->getPositionY() + static_cast<float>(dy) * step);
                    outline->setColor(color);
                    outline->setOpacity(static_cast<uint8_t>(opacity & 0xFF));
                    line->addChild(outline, -1);
                }
            }
        }
    }
}

engine::Rect Text::getContentBox() const {
    const engine::Size& size = getContentSize();
    // Lines fill the container from 0 down to -height, and the container sits at anchor * height,
    // so the bottom edge is (anchor - 1) * height. A centred 200 x 40 label with anchor 0.5 starts
    // at (-100, -20).
    return engine::Rect(static_cast<float>(_alignment + 1) * -0.5f * size.width,
                        (_anchorY - 1.0f) * size.height, size.width, size.height);
}

void Text::setAnchorPointY(float factor) {
    _anchorY = factor;
    _glyphContainer->setPositionY(factor * getContentSize().height);
}

void Text::setAlignment(int alignment) {
    _alignment = alignment;
    for (engine::Node* line : _glyphContainer->getChildren()) {
        line->setPositionX(static_cast<float>(alignment + 1) * (-0.5f * line->getContentSize().width));
    }
}

void Text::setItalic(bool italic) {
    _italic = italic;
    const float skew = italic ? ITALIC_SKEW : 0.0f;
    for (engine::Node* line : _glyphContainer->getChildren()) {
        for (engine::Node* image : line->getChildren()) {
            image->setSkewX(skew);
        }
    }
}

// The base class handles its own keys first. A digits key then rebuilds the whole label on each
// call: "digits#f2>%" asks for two decimals and appends "%".
void Text::updateTweenAction(float value, const std::string& key) {
    TweenNode::updateTweenAction(value, key);
    if (key.rfind("digits", 0) != 0) {
        return;
    }
    std::string number;
    if (key.size() > 7 && key[7] == 'f') {
        // An "f" without a digit after it means no decimals.
        const bool hasDigit = key.size() > 8 && key[8] >= '0' && key[8] <= '9';
        number = floatToString(value, hasDigit ? key[8] - '0' : 0);
    } else {
        // lround rounds halves away from zero, so 2.5 shows as 3.
        number = intToString(static_cast<int>(std::lround(value)));
    }
    const size_t suffix = key.find('>');
    if (suffix != std::string::npos) {
        number += key.substr(suffix + 1);
    }
    setText(number);
}

}  // namespace vorn
