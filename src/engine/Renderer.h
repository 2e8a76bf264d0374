// The drawing interface the scene graph emits its commands to, and the vertex and quad types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/BlendFunc.h"
#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"

namespace engine {

class Node;
class Texture2D;

// One corner of a quad. The position is in world space (after the node-to-world transform, before
// the camera projection); texCoord is normalised, (0, 0) being the top-left of the texture image.
struct Vertex {
    Vec3 position;
    Color4B color;
    Vec2 texCoord;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right (two triangles bl-br-tl, br-tr-tl).
struct Quad {
    Vertex bl;
    Vertex br;
    Vertex tl;
    Vertex tr;
};

// Kept abstract so that the scene graph draws the same commands into SDL or into a test recorder.
// The implementation applies Director::getProjection() and the show-all viewport, and batches
// quads with the same texture and blend function wherever the picture stays the same.
class Renderer {
public:
    virtual ~Renderer() = default;

    // texture nullptr draws untextured quads in their vertex colours.
    virtual void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) = 0;
    // Intersects the current clip with an axis-aligned world-space rectangle (z = 0 plane).
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;
    virtual void beginRenderTarget(Texture2D* target) = 0;
    virtual void endRenderTarget() = 0;

    // Bookkeeping of Node::visit: nodes with a non-zero global z order are drawn after the outermost
    // visit returns, sorted by that order (equal values in visiting order).
    void beginVisit() { ++_visitDepth; }
    void endVisit();
    void deferDraw(Node* node, const Mat4& transform, uint32_t flags, float globalZOrder);

private:
    struct DeferredDraw {
        Node* node;
        Mat4 transform;
        uint32_t flags;
        float globalZOrder;
        size_t sequence;
    };

    int _visitDepth = 0;
    std::vector<DeferredDraw> _deferred;
};

}  // namespace engine
