// A textured rectangle: a whole image, a region of it, or a frame from an atlas.
#pragma once

#include <string>

#include "engine/BlendFunc.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Sprites show atlas frames that may be trimmed and stored rotated; the sprite keeps the frame's
// untrimmed size as its content size so that layouts do not depend on how the atlas was packed.
class Sprite : public Node {
public:
    static Sprite* create();
    // Loads the image through the Director's texture cache.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Looks the frame up in the sprite-frame cache; nullptr (and a log line) when it is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    ~Sprite() override;
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithFile(const std::string& filename);

    // Keeps the current texture rectangle.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    // rect is in texture pixels (origin top-left); for a rotated region it is the unrotated size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame == _spriteFrame; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // Bottom-left of the drawn (trimmed) rectangle inside the content size.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    // Node-space positions and texture coordinates of the drawn quad (colours are set when drawing).
    const Quad& getQuad() const { return _quad; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite();
    void updateQuadGeometry();

    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    // Offset of the trimmed rectangle's centre from the untrimmed centre (y up), as in the atlas.
    Vec2 _unflippedOffset;
    Vec2 _offsetPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Quad _quad;
    Quad _worldQuad;
};

}  // namespace engine
