// Gradient layers: corner colours interpolated along the direction vector.
#include "engine/LayerGradient.h"

#include <cmath>
#include <new>

#include "engine/Director.h"

namespace engine {

// Blends two colours across a layer of the design size by giving its corners different vertex
// colours. initWithColor stores both ends and the direction, and the inherited draw() calls
// computeCornerColors, which weighs the ends for each corner. The default direction points down,
// putting the start colour at the top.
LayerGradient* LayerGradient::create() {
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction) {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, direction)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient::LayerGradient() = default;

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction) {
    _startColor = Color3B(start);
    _endColor = Color3B(end);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _direction = direction;
    Size win = Director::getInstance()->getWinSize();
    // White and opaque are neutral here: the node's colour and opacity multiply the gradient, so
    // other values would tint or fade it from the start.
    return LayerColor::initWithColor(Color4B(255, 255, 255, 255), win.width, win.height);
}

void LayerGradient::computeCornerColors(Color4B corners[4]) const {
    float length = _direction.getLength();
    // A zero vector has no direction to normalise, so the layer is filled with the node's own
    // colour, and the start and end colours go unused.
    if (length == 0.0f) {
        LayerColor::computeCornerColors(corners);
        return;
    }
    const float root2 = std::sqrt(2.0f);
    Vec2 u = _direction / length;
    if (_compressedInterpolation) {
        // Stretches u until |x| + |y| is the root of 2, so that the extreme corners get the pure
        // end colours. For (0, -1) the top weight is then 1 and the bottom 0; without it they are
        // about 0.85 and 0.15. A diagonal is left unchanged.
        u = u * (root2 / (std::fabs(u.x) + std::fabs(u.y)));
    }
    float opacity = _displayedOpacity / 255.0f;
    Color4F tint(_displayedColor, 1.0f);
    // The node's opacity scales both ends: a start alpha of 128 on a node at 128 comes to about
    // 0.25.
    Color4F start(_startColor.r / 255.0f * tint.r, _startColor.g / 255.0f * tint.g,
                  _startColor.b / 255.0f * tint.b, _startOpacity / 255.0f * opacity);
    Color4F end(_endColor.r / 255.0f * tint.r, _endColor.g / 255.0f * tint.g, _endColor.b / 255.0f * tint.b,
                _endOpacity / 255.0f * opacity);
    // Weight of the start colour at each corner: 1 where the direction vector points away from it.
    const Vec2 cornerDirections[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        // The dot product stays within plus or minus the root of 2, with or without the
        // stretching, so t runs from 0 to 1 apart from rounding.
        float t = (root2 - u.dot(cornerDirections[i])) / (2.0f * root2);
        corners[i] = Color4B(Color4F(end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t,
                                     end.b + (start.b - end.b) * t, end.a + (start.a - end.a) * t));
    }
}

}  // namespace engine
