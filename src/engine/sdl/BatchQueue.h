// BatchQueue: the quads of a frame waiting to be drawn, grouped into as few draw calls as the picture allows.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "engine/BlendFunc.h"

namespace engine {

class Texture2D;

// Quads arrive in drawing order. A quad joins the latest batch with its texture, blend function and
// clip when no quad of a later batch shares a pixel with it: only quads that overlap must keep their
// order, so the picture is the same as drawing every quad in turn, while interleaved pictures
// from a few atlases (a button's frame, its text, the next button's frame) need a few calls
// instead of one per change of texture. Pixels are compared through bounding boxes in output
// pixels that hold every pixel a quad can touch, so the test never misses an overlap.
class BatchQueue {
public:
    struct Batch {
        Texture2D* texture = nullptr;
        SDL_Texture* sdlTexture = nullptr;
        BlendFunc blend;
        std::vector<SDL_Vertex> vertices;  // four a quad: bl, br, tl, tr
        std::vector<SDL_Rect> boxes;       // one a quad
        SDL_Rect bounds{0, 0, 0, 0};       // around all the boxes
        SDL_Rect clip{0, 0, 0, 0};         // output pixels the batch may touch
        bool cut = false;                  // whether the clip cuts one of its quads
    };

    // clip: the output pixels the quad may touch (not empty), within outermost, the clip of the
    // whole frame or render target. A quad that its clip does not cut may join a batch under any
    // clip that holds it whole; one that it cuts needs a batch under that very clip, or one whose
    // quads that clip would hold whole (the batch then takes the clip).
    void add(Texture2D* texture, SDL_Texture* sdlTexture, const BlendFunc& blend, const SDL_Rect& clip,
             const SDL_Rect& outermost, const SDL_Vertex (&quad)[4]);
    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }
    const Batch& operator[](size_t index) const { return _batches[index]; }
    // Empties the queue; the batches keep their memory for the next frame.
    void clear() { _count = 0; }

private:
    static bool _overlaps(const Batch& batch, const SDL_Rect& box);
    Batch& _newBatch(Texture2D* texture, SDL_Texture* sdlTexture, const BlendFunc& blend,
                     const SDL_Rect& clip, bool cut);
    // Whether the quad (box under its clip, uncut when that is all of it) may join the batch;
    // narrows the batch's clip where that is what takes it.
    static bool _takes(Batch& batch, const SDL_Rect& box, const SDL_Rect& clip, bool uncut);

    std::vector<Batch> _batches;
    size_t _count = 0;
};

}  // namespace engine
