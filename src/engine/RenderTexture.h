// A node that draws other nodes into a texture and shows the result.
#pragma once

#include "engine/Node.h"

namespace engine {

class Sprite;
class Texture2D;

// Bakes many small nodes into one picture (a speech bubble made of ten parts) so that it can be
// shown, scaled and faded as one sprite. Between begin() and end(), visitNode() draws a node with
// its own transform only; target pixels match content units one to one. The texture keeps the
// common engines' bottom-up row order, so its own sprite is flipped vertically, and a sprite made
// from getSprite()->getTexture() needs setFlippedY(true) as well. Drawing goes through the
// Director's renderer; without one (logic tests) it does nothing.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);
    ~RenderTexture() override;

    void begin();
    // begin() and clear() in one; colour channels 0..1.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Fills the whole texture (inside or outside begin/end).
    void clear(float r, float g, float b, float a);
    // Draws node and its subtree into the texture; only between begin() and end().
    void visitNode(Node* node);

    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture() = default;

private:
    void _fill(Renderer& renderer, float r, float g, float b, float a);

    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    Renderer* _activeRenderer = nullptr;
};

}  // namespace engine
