// RawFrame: the reference for a game frame: the same quads from one atlas in one SDL call.
#pragma once

#include <SDL.h>

#include <vector>

#include "FrameRecorder.h"

// What a plain SDL program would send for the picture the game drew: every recorded quad at the
// same pixels, with the same colours and the same texels, all of them copied into one RGBA atlas so
// that one SDL_RenderGeometry call with alpha blending (SDL's mode for an RGBA texture) draws them.
// No scene graph, no batching, no state changes: the floor a frame of these quads can cost.
class RawFrame {
public:
    RawFrame(SDL_Renderer* renderer, const std::vector<FrameRecorder::Draw>& draws);
    ~RawFrame();
    RawFrame(const RawFrame&) = delete;
    RawFrame& operator=(const RawFrame&) = delete;

    bool isReady() const { return _atlas != nullptr; }
    size_t quadCount() const { return _vertices.size() / 4; }
    // Clear, the one call, flush: what the game's frame does around its own batches.
    void draw();

private:
    SDL_Renderer* _renderer;
    SDL_Texture* _atlas = nullptr;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};
