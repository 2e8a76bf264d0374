// A layer filled with a linear two-colour gradient.
#pragma once

#include "engine/LayerColor.h"

namespace engine {

// The gradient runs from the start colour to the end colour along a direction vector
// (default (0, -1): start at the top, end at the bottom).
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);
    using LayerColor::initWithColor;
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction);

    void setStartColor(const Color3B& color) { _startColor = color; }
    const Color3B& getStartColor() const { return _startColor; }
    void setEndColor(const Color3B& color) { _endColor = color; }
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity) { _startOpacity = opacity; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity) { _endOpacity = opacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& direction) { _direction = direction; }
    const Vec2& getVector() const { return _direction; }
    // When on (the default), diagonal directions still reach the full colours at the corners.
    void setCompressedInterpolation(bool compressed) { _compressedInterpolation = compressed; }
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient();
    void computeCornerColors(Color4B corners[4]) const override;

    Color3B _startColor;
    Color3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _direction{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

}  // namespace engine
