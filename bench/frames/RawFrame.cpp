// RawFrame: the reference for a game frame: the same quads from one atlas in one SDL call.
#include "RawFrame.h"

#include <algorithm>
#include <map>

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

using namespace engine;

namespace {

// Packs the textures of the recorded quads into one atlas and turns the quads into screen-space
// vertices and indices once, in the constructor, so that draw() only submits finished arrays.
// Texture coordinates are rescaled from each texture to its band in the atlas, and positions go
// through the director's projection and viewport as they stand at construction. Quads keep their
// recorded order, which alpha blending depends on.
constexpr int WHITE_BLOCK = 4;  // untextured quads sample the atlas's white corner

// Output pixel of a world point, as the game's renderer maps it (the same 1/256-pixel grid, so a
// sprite drawn 1:1 there is copied 1:1 here as well).
struct Projection {
    Mat4 matrix;
    Rect viewport;

    static float snap(float v) {
        // Floats from 32768 to 65536 are 1/256 apart, so adding 49152 rounds v to that grid and
        // subtracting brings it back: 10.3 becomes 10.30078125. This holds while v stays within
        // about 16384 of zero.
        constexpr float GRID = 49152.0f;
        return (v + GRID) - GRID;
    }
    SDL_FPoint map(const Vec3& p) const {
        float clip[4];
        matrix.transformVec4(p.x, p.y, p.z, 1.0f, clip);
        // Keeps the divisions below from meeting a zero or negative w.
        const float w = std::max(clip[3], 1e-4f);
        return {snap(viewport.origin.x + (clip[0] / w + 1.0f) * 0.5f * viewport.size.width),
                snap(viewport.origin.y + (1.0f - clip[1] / w) * 0.5f * viewport.size.height)};
    }
};

Projection directorProjection() {
    Director* director = Director::getInstance();
    const View* view = director->getView();
    Rect viewport = view->getViewportRect();
    // Turns a bottom-up y into SDL's top-down one: frame height 720, y 40 and height 600 give 80.
    viewport.origin.y = view->getFrameSize().height - viewport.origin.y - viewport.size.height;
    return {director->getProjection(), viewport};
}

}  // namespace

RawFrame::RawFrame(SDL_Renderer* renderer, const std::vector<FrameRecorder::Draw>& draws)
    : _renderer(renderer) {
    // Each texture gets a band of the atlas, one below the other.
    std::map<Texture2D*, int> bandTop;
    std::vector<Texture2D*> textures;
    int width = WHITE_BLOCK, height = WHITE_BLOCK;
    for (const FrameRecorder::Draw& draw : draws) {
        if (!draw.texture || bandTop.count(draw.texture)) continue;
        // Bands start below the white block: textures of 100x50 and 64x32 get tops 4 and 54 in a
        // 100x86 atlas.
        bandTop[draw.texture] = height;
        textures.push_back(draw.texture);
        width = std::max(width, draw.texture->getPixelsWide());
        height += draw.texture->getPixelsHigh();
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < WHITE_BLOCK; ++y)
        std::fill_n(pixels.begin() + ptrdiff_t(y) * width * 4, WHITE_BLOCK * 4, uint8_t(255));
    for (Texture2D* texture : textures) {
        const std::vector<uint8_t> rgba = texture->getRGBAData();
        const size_t row = size_t(texture->getPixelsWide()) * 4;
        for (int y = 0; y < texture->getPixelsHigh(); ++y)
            std::copy_n(rgba.begin() + ptrdiff_t(y * row), row,
                        pixels.begin() + ptrdiff_t((bandTop[texture] + y) * size_t(width) * 4));
    }
    _atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    // Leaves _atlas null, which isReady() reports.
    if (!_atlas) return;
    SDL_UpdateTexture(_atlas, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(_atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_atlas, SDL_ScaleModeLinear);

    const Projection projection = directorProjection();
    for (const FrameRecorder::Draw& draw : draws) {
        const int base = int(_vertices.size());
        for (const Vertex* v : {&draw.quad.bl, &draw.quad.br, &draw.quad.tl, &draw.quad.tr}) {
            // The centre of the white block, two texels from its edges, so linear filtering picks
            // up only white and the vertex colour shows unchanged.
            SDL_FPoint uv{0.5f * WHITE_BLOCK / float(width), 0.5f * WHITE_BLOCK / float(height)};
            if (draw.texture) {
                uv = {v->texCoord.x * float(draw.texture->getPixelsWide()) / float(width),
                      (float(bandTop[draw.texture]) + v->texCoord.y * float(draw.texture->getPixelsHigh())) /
                          float(height)};
            }
            _vertices.push_back(
                {projection.map(v->position), SDL_Color{v->color.r, v->color.g, v->color.b, v->color.a}, uv});
        }
        // Corners were pushed as bl, br, tl, tr, so the triangles are bl-br-tl and br-tr-tl; the
        // second quad gets 4, 5, 6, 5, 7, 6.
        _indices.insert(_indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
}

RawFrame::~RawFrame() {
    if (_atlas) SDL_DestroyTexture(_atlas);
}

void RawFrame::draw() {
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_RenderGeometry(_renderer, _atlas, _vertices.data(), int(_vertices.size()), _indices.data(),
                       int(_indices.size()));
    // SDL may queue render commands; flushing makes their cost fall inside this call.
    SDL_RenderFlush(_renderer);
}
