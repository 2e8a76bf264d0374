// FrameRecorder: passes one frame's drawing on to the SDL renderer and keeps its quads for a replay.
#pragma once

#include <vector>

#include "engine/Renderer.h"
#include "engine/sdl/SdlRenderer.h"

// What the frame asked the renderer to draw, in order: the reference program draws the same quads.
// Quads drawn into render targets are passed on but not kept (the reference has no targets).
class FrameRecorder : public engine::Renderer {
public:
    struct Draw {
        engine::Texture2D* texture;
        engine::Quad quad;
    };

    explicit FrameRecorder(engine::SdlRenderer& target) : _target(target) {}

    void drawQuads(engine::Texture2D* texture, const engine::BlendFunc& blend, const engine::Quad* quads,
                   size_t count) override {
        if (_targetDepth == 0)
            for (size_t i = 0; i < count; ++i) _draws.push_back({texture, quads[i]});
        _target.drawQuads(texture, blend, quads, count);
    }
    void pushClipRect(const engine::Rect& worldRect) override { _target.pushClipRect(worldRect); }
    void popClipRect() override { _target.popClipRect(); }
    void beginRenderTarget(engine::Texture2D* target) override {
        ++_targetDepth;
        _target.beginRenderTarget(target);
    }
    void endRenderTarget() override {
        --_targetDepth;
        _target.endRenderTarget();
    }

    const std::vector<Draw>& draws() const { return _draws; }

private:
    engine::SdlRenderer& _target;
    std::vector<Draw> _draws;
    int _targetDepth = 0;
};
