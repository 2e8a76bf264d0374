// A node that draws other nodes into a texture and shows the result.
#include "engine/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new (std::nothrow) RenderTexture();
    if (texture && texture->initWithWidthAndHeight(width, height)) {
        texture->autorelease();
        return texture;
    }
    // Initialisation may have stopped halfway; the destructor releases only the members that were
    // set.
    delete texture;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init() || width <= 0 || height <= 0) return false;
    _texture = Texture2D::createRenderTarget(width, height);
    if (!_texture) return false;
    _texture->retain();
    _sprite = Sprite::createWithTexture(_texture);
    if (!_sprite) return false;
    _sprite->retain();
    _sprite->setFlippedY(true);
    return true;
}

RenderTexture::~RenderTexture() {
    // Closes a target left open, so that the renderer stops drawing into the texture before it is
    // released.
    if (_activeRenderer) end();
    if (_sprite) _sprite->release();
    if (_texture) _texture->release();
}

// _activeRenderer doubles as the "drawing" flag. A second begin() leaves the first target open, so
// one end() still closes it; without a renderer the pointer stays null and the later calls do
// nothing.
void RenderTexture::begin() {
    if (_activeRenderer) {
        log("RenderTexture: begin() while already drawing");
        return;
    }
    _activeRenderer = Director::getInstance()->getRenderer();
    if (_activeRenderer) _activeRenderer->beginRenderTarget(_texture);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Tests the pointer, not whether begin() opened anything: when already drawing, this still
    // fills the open target.
    if (_activeRenderer) _fill(*_activeRenderer, r, g, b, a);
}

void RenderTexture::end() {
    if (!_activeRenderer) return;
    _activeRenderer->endRenderTarget();
    // Resetting the pointer makes a repeated end() harmless and lets begin() work again.
    _activeRenderer = nullptr;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Inside a begin/end pair the target must stay open for the caller's next draws; outside one,
    // the fill opens and closes its own.
    if (_activeRenderer) {
        _fill(*_activeRenderer, r, g, b, a);
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::visitNode(Node* node) {
    // The identity matrix stands in for the parent's transform, so where the node's ancestors are
    // placed has no effect.
    if (_activeRenderer && node) node->visit(*_activeRenderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
}

void RenderTexture::draw(Renderer& renderer, const Mat4& transform, uint32_t flags) {
    // The sprite is not added as a child, so it is visited by hand here with this node's
    // transform.
    _sprite->visit(renderer, transform, flags);
}

// One untextured quad that replaces every pixel (blending off), transparent colours included.
void RenderTexture::_fill(Renderer& renderer, float r, float g, float b, float a) {
    // Clamping comes first so the cast stays within a byte: 1.5 gives 255, and 0.5 gives 127.5,
    // rounded to 128.
    auto channel = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const Color4B colour(channel(r), channel(g), channel(b), channel(a));
    const Size size = _texture->getContentSize();
    Quad quad;
    quad.bl = {Vec3(0, 0, 0), colour, Vec2(0, 1)};
    quad.br = {Vec3(size.width, 0, 0), colour, Vec2(1, 1)};
    quad.tl = {Vec3(0, size.height, 0), colour, Vec2(0, 0)};
    quad.tr = {Vec3(size.width, size.height, 0), colour, Vec2(1, 0)};
    renderer.drawQuads(nullptr, BlendFunc::DISABLE, &quad, 1);
}

}  // namespace engine
