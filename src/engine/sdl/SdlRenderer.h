// The Renderer on SDL2's 2-D renderer: projection, show-all viewport, batching, clips, targets.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/Renderer.h"
#include "engine/sdl/BatchQueue.h"

namespace engine {

// Turns the scene graph's world-space quads into SDL geometry. Quads are projected with the camera
// and mapped into the show-all viewport here; quads with one texture and one blend function are
// sent as one SDL_RenderGeometry call where the picture allows it (see BatchQueue), which is what
// the draw-call count measures. Render targets send what is pending first; clips go with each batch.
// Render targets are drawn unprojected, one target pixel per content unit, with row 0 holding
// y = 0 (bottom-up, as the common engines store them); their sprite shows them flipped.
class SdlRenderer : public Renderer {
public:
    struct FrameStats {
        size_t drawCalls = 0;
        size_t quads = 0;
        // Batches whose texture differs from the batch before.
        size_t textureSwitches = 0;
    };

    // The SDL renderer stays the caller's; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the output and maps world space through projection into viewport (output pixels,
    // origin top-left); nothing is drawn outside the viewport.
    void beginFrame(const Mat4& projection, const Rect& viewport);
    // The same with the Director's camera and its view's show-all viewport.
    void beginFrame();
    // Sends the pending batches; the frame's counts become getFrameStats().
    void endFrame();
    const FrameStats& getFrameStats() const { return _lastFrame; }
    const FrameStats& getCurrentStats() const { return _current; }

    void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    void beginRenderTarget(Texture2D* target) override;
    void endRenderTarget() override;

    // Sends the pending batches now.
    void flush();
    // Off: frames are batched and counted exactly as before, but nothing reaches the screen, so a
    // headless run spends no time rasterising frames nobody looks at. Render targets are still
    // drawn, since later frames show what they hold.
    void setRasterising(bool rasterising) { _rasterising = rasterising; }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    // The SDL texture of a texture, created on first use and kept in its renderer slot.
    SDL_Texture* textureFor(Texture2D* texture);

    // The show-all viewport of a design area in an output of the given pixel size (origin top-left).
    static Rect showAllViewport(float designWidth, float designHeight, int outputWidth, int outputHeight);

private:
    // World space to output pixels: an affine fast path for points on the z = 0 plane when the
    // camera looks straight at it, the full projection otherwise.
    struct Mapping {
        Mat4 projection;
        Rect viewport;
        bool projected = true;
        bool flatAffine = false;
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // px = a x + c y + tx, py = b x + d y + ty

        void set(const Mat4& projection, const Rect& viewport, bool projected);
        SDL_FPoint map(const Vec3& p) const;
    };

    struct TargetState {
        Texture2D* texture;
        Mapping mapping;
        std::vector<SDL_Rect> clips;
    };

    // Sets SDL's clip for the next call (none for one covering the whole surface).
    void _applyClip(const SDL_Rect& clip);
    // Whether a quad's corners (output pixels) all lie beyond one edge of the current clip.
    bool _outsideClip(const SDL_FPoint (&corners)[4]) const;
    void _submit(const BatchQueue::Batch& batch);
    // The batch draws only opaque pixels with an alpha blend, so copying them is the same.
    static bool _isOpaque(const BatchQueue::Batch& batch);
    void _setBlend(SDL_Texture* texture, const BlendFunc& blend);
    SDL_Texture* _createTexture(Texture2D* texture);

    SDL_Renderer* _renderer;
    std::shared_ptr<bool> _alive;  // lets textures outliving this renderer skip SDL cleanup
    Mapping _mapping;
    std::vector<SDL_Rect> _clips;  // bottom entry: the whole viewport or target
    std::vector<TargetState> _targets;

    BatchQueue _queue;
    std::vector<int> _indices;

    FrameStats _current;
    FrameStats _lastFrame;
    bool _rasterising = true;
    // The texture of the frame's previous batch, for counting switches.
    const Texture2D* _previousBatchTexture = nullptr;
    bool _frameHasBatch = false;
};

}  // namespace engine
