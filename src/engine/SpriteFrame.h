// SpriteFrame: one picture inside a texture (an atlas region with its trimming information).
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Texture2D;

// Atlases pack many trimmed, possibly rotated pictures into one texture; a frame remembers where
// its picture is and how to put the trimmed part back into the original picture's box.
//
// - rect: the region in texture pixels, origin at the texture's top-left, y down. Its size is the
//   trimmed picture's upright size; for a rotated frame the picture is stored turned 90 degrees
//   clockwise, so it covers rect.size.height pixels across and rect.size.width down the texture.
// - offset: centre of the trimmed part minus centre of the original picture, in pixels, y up.
// - originalSize: the untrimmed picture's size (the sprite's content size).
// The frame holds a reference to its texture.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    // Content units are pixels, so these equal the plain getters.
    const Rect& getRectInPixels() const { return _rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Vec2& getOffsetInPixels() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return _originalSize; }

    // A new auto-released frame with the same texture and geometry.
    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;

    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
