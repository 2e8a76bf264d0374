// Single-colour layers: one untextured quad in vertex colours.
#include "engine/LayerColor.h"

#include <new>

#include "engine/Director.h"

namespace engine {

// Draws one rectangle in plain vertex colours. Creation ends in initWithColor, which splits the
// colour into the node's colour and opacity and sets the size. draw() then asks the virtual
// computeCornerColors for the four colours, transforms the corners and passes one quad to the
// renderer.
LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor() = default;

// The default is fully transparent black, so a layer made without a colour shows nothing until its
// opacity is raised.
bool LayerColor::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B(color));
    setOpacity(color.a);
    // Must follow Layer::init(), which sets the full design size and would overwrite this one.
    setContentSize(Size(width, height));
    return true;
}

// Setting the size is enough, because draw() rebuilds the quad from it.
void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

// Uses the displayed colour and opacity, so what the node inherits through cascading is included.
// An override must fill all four entries.
void LayerColor::computeCornerColors(Color4B corners[4]) const {
    Color4B color(_displayedColor, _displayedOpacity);
    for (int i = 0; i < 4; ++i) {
        corners[i] = color;
    }
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (_contentSize.width <= 0.0f || _contentSize.height <= 0.0f) {
        return;
    }
    Color4B corners[4];
    computeCornerColors(corners);
    float w = _contentSize.width;
    float h = _contentSize.height;
    // Vertices, positions and colours share one index, so their orders must agree. On a 200 x 100
    // layer, index 2 pairs the top-left vertex with (0, 100) and the third colour.
    Vertex* vertices[4] = {&_quad.bl, &_quad.br, &_quad.tl, &_quad.tr};
    const Vec3 positions[4] = {{0.0f, 0.0f, 0.0f}, {w, 0.0f, 0.0f}, {0.0f, h, 0.0f}, {w, h, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        // The corners are transformed here, since drawQuads receives no matrix.
        vertices[i]->position = transform.transformPoint(positions[i]);
        vertices[i]->color = corners[i];
        vertices[i]->texCoord = Vec2::ZERO;
    }
    renderer.drawQuads(nullptr, _blendFunc, &_quad, 1);
}

}  // namespace engine
