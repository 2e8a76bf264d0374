// A layer filled with one colour (backgrounds, dimming overlays).
#pragma once

#include "engine/BlendFunc.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"

namespace engine {

// The colour's alpha becomes the node's opacity, so fading and cascading work as on any node.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor();
    // Vertex colours bottom-left, bottom-right, top-left, top-right; gradients override.
    virtual void computeCornerColors(Color4B corners[4]) const;

    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Quad _quad;
};

}  // namespace engine
