// Sprite quads from textures and (trimmed, rotated, flipped) sprite frames.
#include "engine/Sprite.h"

#include <new>
#include <utility>

#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Builds textured quads and hands them to the renderer. The factories allocate a sprite, run one
// of the init methods and return it autoreleased, or delete it and return null when init fails.
// Init and the setters store the texture, region, offset and flips, then call
// updateQuadGeometry(), which derives node-space corners and texture coordinates from that shared
// state. draw() transforms the stored quad and colours it, so geometry is recomputed on changes
// and not per draw.
template <typename Init>
Sprite* createWith(Sprite* sprite, Init init) {
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Covers the full image in pixels. The texture must not be null, which the caller checks
// beforehand.
Rect wholeTexture(const Texture2D* texture) {
    return {0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()),
            static_cast<float>(texture->getPixelsHigh())};
}
}  // namespace

Sprite* Sprite::create() {
    return createWith(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return createWith(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot load \"%s\"", filename.c_str());
        return nullptr;
    }
    return createWithTexture(texture, rect, false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createWith(new (std::nothrow) Sprite(),
                      [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: unknown sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

// Gives back the references that setTexture() and setSpriteFrame() retained.
Sprite::~Sprite() {
    if (_texture) {
        _texture->release();
    }
    if (_spriteFrame) {
        _spriteFrame->release();
    }
}

// The three-argument overload accepts a null texture, unlike the one-argument one. The empty
// rectangle makes draw() return early until a region is set.
bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: null texture");
        return false;
    }
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) {
        return false;
    }
    setTexture(texture);
    // The region counts as untrimmed here, so the content size equals its own size and the offset
    // is zero.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: null sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) {
        return false;
    }
    // The call above used the trimmed size as content size; this replaces it with the frame's
    // original size and adds its offset.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot load \"%s\"", filename.c_str());
        return false;
    }
    return initWithTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    // Setting the same texture again changes neither the reference count nor the quad.
    if (texture == _texture) {
        return;
    }
    if (texture) {
        texture->retain();
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
    updateQuadGeometry();
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // An offset left from an earlier frame would shift the new region.
    _unflippedOffset = Vec2::ZERO;
    setContentSize(untrimmedSize);
    updateQuadGeometry();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: null sprite frame ignored");
        return;
    }
    // Retained before the old frame is released, because both may be the same object and the
    // release could otherwise destroy it.
    frame->retain();
    if (_spriteFrame) {
        _spriteFrame->release();
    }
    _spriteFrame = frame;
    setTexture(frame->getTexture());
    _rect = frame->getRect();
    _rectRotated = frame->isRotated();
    _unflippedOffset = frame->getOffset();
    setContentSize(frame->getOriginalSize());
    // setTexture() may have rebuilt the quad while the old region was still stored, so it has to
    // be rebuilt once all the fields are in place.
    updateQuadGeometry();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: unknown sprite frame \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX != flipped) {
        _flippedX = flipped;
        updateQuadGeometry();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY != flipped) {
        _flippedY = flipped;
        updateQuadGeometry();
    }
}

void Sprite::updateQuadGeometry() {
    // The trimmed rectangle sits inside the untrimmed content, shifted by the atlas offset
    // (mirrored when flipped, so a flipped sprite looks like the flipped untrimmed image).
    Vec2 offset(_flippedX ? -_unflippedOffset.x : _unflippedOffset.x,
                _flippedY ? -_unflippedOffset.y : _unflippedOffset.y);
    // Content 100 x 80 with a 60 x 40 region and offset (5, -10) gives (20 + 5, 20 - 10) = (25,
    // 10), so the quad spans x 25 to 85. Flipped in x it starts at 20 - 5 = 15 and ends at 75, the
    // mirror image within the same 100.
    _offsetPosition = Vec2((_contentSize.width - _rect.size.width) * 0.5f + offset.x,
                           (_contentSize.height - _rect.size.height) * 0.5f + offset.y);
    float x1 = _offsetPosition.x;
    float y1 = _offsetPosition.y;
    float x2 = x1 + _rect.size.width;
    float y2 = y1 + _rect.size.height;
    _quad.bl.position = Vec3(x1, y1, 0.0f);
    _quad.br.position = Vec3(x2, y1, 0.0f);
    _quad.tl.position = Vec3(x1, y2, 0.0f);
    _quad.tr.position = Vec3(x2, y2, 0.0f);

    // Without a texture there is no size to divide by, but the corner positions above are still
    // valid.
    if (!_texture) {
        _quad.bl.texCoord = _quad.br.texCoord = _quad.tl.texCoord = _quad.tr.texCoord = Vec2::ZERO;
        return;
    }
    float wide = static_cast<float>(_texture->getPixelsWide());
    float high = static_cast<float>(_texture->getPixelsHigh());
    // Avoids a division by zero; the texture coordinates keep their previous values.
    if (wide <= 0.0f || high <= 0.0f) {
        return;
    }
    if (_rectRotated) {
        // Stored turned 90 degrees clockwise: the image's left edge runs along the region's top.
        float left = _rect.origin.x / wide;
        // The rectangle holds the unrotated size, so its height is measured across the texture and
        // its width down it. A 60 x 40 region at (10, 20) in a 200 x 100 texture gives left 0.05,
        // right 0.25, top 0.2 and bottom 0.8.
        float right = (_rect.origin.x + _rect.size.height) / wide;
        float top = _rect.origin.y / high;
        float bottom = (_rect.origin.y + _rect.size.width) / high;
        // The image's x axis runs down the texture here, so a horizontal flip swaps top and
        // bottom, and a vertical one left and right.
        if (_flippedX) {
            std::swap(top, bottom);
        }
        if (_flippedY) {
            std::swap(left, right);
        }
        _quad.bl.texCoord = Vec2(left, top);
        _quad.br.texCoord = Vec2(left, bottom);
        _quad.tl.texCoord = Vec2(right, top);
        _quad.tr.texCoord = Vec2(right, bottom);
    } else {
        float left = _rect.origin.x / wide;
        float right = (_rect.origin.x + _rect.size.width) / wide;
        float top = _rect.origin.y / high;
        float bottom = (_rect.origin.y + _rect.size.height) / high;
        if (_flippedX) {
            std::swap(left, right);
        }
        if (_flippedY) {
            std::swap(top, bottom);
        }
        // Node y points up while texture rows count down from the top, so the lower corners take
        // the larger v unless flipped.
        _quad.bl.texCoord = Vec2(left, bottom);
        _quad.br.texCoord = Vec2(right, bottom);
        _quad.tl.texCoord = Vec2(left, top);
        _quad.tr.texCoord = Vec2(right, top);
    }
}

void Sprite::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    // An empty region has no area to draw, as in a sprite made by create() without arguments.
    if (_rect.size.width <= 0.0f || _rect.size.height <= 0.0f) {
        return;
    }
    Color4B color(_displayedColor, _displayedOpacity);
    // Red 200 at opacity 128 becomes 200 * 128 / 255 = 100; alpha itself stays 128.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        // Premultiplied textures need premultiplied vertex colours for fading to work.
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    // Both arrays list the corners in the same order, which pairs each source with its target.
    // Results go to _worldQuad so that _quad stays in node space for the next draw.
    const Vertex* source[4] = {&_quad.bl, &_quad.br, &_quad.tl, &_quad.tr};
    Vertex* target[4] = {&_worldQuad.bl, &_worldQuad.br, &_worldQuad.tl, &_worldQuad.tr};
    for (int i = 0; i < 4; ++i) {
        target[i]->position = transform.transformPoint(source[i]->position);
        target[i]->texCoord = source[i]->texCoord;
        target[i]->color = color;
    }
    renderer.drawQuads(_texture, _blendFunc, &_worldQuad, 1);
}

}  // namespace engine
