// The Renderer on SDL2's 2-D renderer: projection, show-all viewport, batching, clips, targets.
#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/View.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// World-space quads are projected to output pixels, dropped if they lie outside the clip, and
// gathered in one vertex list that flush sends to SDL. A new texture or blend function, a clip
// call or a target call flushes first, because pending quads belong to the old state. Drawing goes
// between beginFrame and endFrame, and pushes and target begins must be matched by pops and ends;
// a target saves the mapping and clip stack and restores them afterwards. SDL textures are made on
// first use and kept in each texture's renderer slot, with a liveness flag shared with the
// renderer.
constexpr float MIN_W = 1e-4f;  // keeps points behind the camera from dividing by zero

// Rounds to 1/256 pixel (exact below 16384 pixels): the projection's float error would otherwise
// turn a sprite drawn 1:1 into a 15.99998-pixel one, which the software renderer scales slowly
// and blurs instead of copying.
inline float _snap(float v) {
    constexpr float GRID = 49152.0f;  // 1.5 * 2^15: its float spacing is 2^-8
    // The sum lies between 2^15 and 2^16, so the addition itself does the rounding: 15.99998 +
    // 49152 is stored as 49168, and the subtraction gives 16. Build options that let the two steps
    // cancel would remove the effect.
    return (v + GRID) - GRID;
}

// What a texture's renderer slot holds: the SDL texture and the liveness of the renderer that
// made it, since caches may release textures after the window is gone.
struct TextureSlot {
    // Null when the texture could not be made.
    SDL_Texture* texture;
    std::shared_ptr<bool> rendererAlive;
    // Only compared with the asking renderer, not dereferenced, so it may outlive the object it
    // points to.
    const SdlRenderer* owner;
};

void _destroySlot(void* data) {
    auto* slot = static_cast<TextureSlot*>(data);
    // SDL frees a renderer's textures together with the renderer, so once the flag is false only
    // the slot is deleted; destroying the texture then could free it twice.
    if (slot->texture && *slot->rendererAlive) SDL_DestroyTexture(slot->texture);
    delete slot;
}

SDL_BlendFactor _factor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::ZERO:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::ONE:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SRC_COLOR:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::ONE_MINUS_SRC_COLOR:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SRC_ALPHA:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::ONE_MINUS_SRC_ALPHA:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DST_COLOR:
            return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::ONE_MINUS_DST_COLOR:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::DST_ALPHA:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::ONE_MINUS_DST_ALPHA:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

// Texture pixels keep straight alpha, so both alpha functions are SDL's BLEND; the software
// renderer knows only the built-in modes, so other combinations fall back to BLEND there.
SDL_BlendMode _mode(const BlendFunc& blend, bool& custom) {
    custom = false;
    if (blend == BlendFunc::DISABLE) return SDL_BLENDMODE_NONE;
    if (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED || blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        return SDL_BLENDMODE_BLEND;
    }
    if (blend == BlendFunc::ADDITIVE) return SDL_BLENDMODE_ADD;
    // The flag tells _setBlend that the backend may refuse this mode. Colour and alpha use the
    // same pair of factors.
    custom = true;
    return SDL_ComposeCustomBlendMode(_factor(blend.src), _factor(blend.dst), SDL_BLENDOPERATION_ADD,
                                      _factor(blend.src), _factor(blend.dst), SDL_BLENDOPERATION_ADD);
}

// Needs at least one point. The edges are rounded rather than the size: 10.4 to 20.6 gives x = 10
// and width 11, so rectangles sharing an edge still meet after rounding.
SDL_Rect _bounds(const SDL_FPoint* points, int count) {
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const int x = static_cast<int>(std::lround(minX));
    const int y = static_cast<int>(std::lround(minY));
    return {x, y, static_cast<int>(std::lround(maxX)) - x, static_cast<int>(std::lround(maxY)) - y};
}

SDL_Rect _intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect result{0, 0, 0, 0};
    // Rectangles that do not overlap give a clip of zero size, which _outsideClip treats as hiding
    // everything.
    if (!SDL_IntersectRect(&a, &b, &result)) result = {a.x, a.y, 0, 0};
    return result;
}

}  // namespace

void SdlRenderer::Mapping::set(const Mat4& p, const Rect& vp, bool withProjection) {
    projection = p;
    viewport = vp;
    projected = withProjection;
    // An unprojected mapping gets its coefficients from the caller, as beginRenderTarget does
    // right after this call.
    if (!projected) return;
    const float* m = p.m;
    const float w = std::abs(m[15]) > MIN_W ? m[15] : MIN_W;
    const float halfW = vp.size.width * 0.5f;
    const float halfH = vp.size.height * 0.5f;
    // For z = 0 the matrix, the division by w and the viewport fold into six numbers. With m[0] =
    // 2/480, m[12] = -1, w = 1 and a viewport 960 wide at 0, a is 2 and tx is 0, so x = 240 lands
    // at 480, the centre.
    a = m[0] / w * halfW;
    c = m[4] / w * halfW;
    tx = vp.origin.x + halfW * (1.0f + m[12] / w);
    // The y terms are negated because clip space points up while SDL's rows run down.
    b = -m[1] / w * halfH;
    d = -m[5] / w * halfH;
    ty = vp.origin.y + halfH * (1.0f - m[13] / w);
    // The affine shortcut holds for z = 0 only when w does not depend on x and y.
    flatAffine = std::abs(m[3]) < 1e-7f && std::abs(m[7]) < 1e-7f && std::abs(m[15]) > MIN_W;
}

SDL_FPoint SdlRenderer::Mapping::map(const Vec3& p) const {
    // Unprojected mappings take this path whatever the z, since a render target ignores depth.
    if (!projected || (p.z == 0.0f && flatAffine))
        return {_snap(a * p.x + c * p.y + tx), _snap(b * p.x + d * p.y + ty)};
    float clip[4];
    projection.transformVec4(p.x, p.y, p.z, 1.0f, clip);
    // The clamp also catches negative w, which would otherwise mirror points behind the camera
    // back into view.
    const float w = std::max(clip[3], MIN_W);
    return {_snap(viewport.origin.x + (clip[0] / w + 1.0f) * 0.5f * viewport.size.width),
            _snap(viewport.origin.y + (1.0f - clip[1] / w) * 0.5f * viewport.size.height)};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : _renderer(renderer), _alive(std::make_shared<bool>(true)) {
    // Render targets may be drawn before the first frame; until then the clip is the whole output.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    // The clip stack must keep at least one entry, because _outsideClip and _applyClip read its
    // back without checking.
    _clips.assign(1, SDL_Rect{0, 0, width, height});
}

SdlRenderer::~SdlRenderer() {
    *_alive = false;
}

Rect SdlRenderer::showAllViewport(float designWidth, float designHeight, int outputWidth, int outputHeight) {
    // A design area without size would divide by zero below, so it gets the whole output.
    if (designWidth <= 0 || designHeight <= 0) return Rect(0, 0, float(outputWidth), float(outputHeight));
    // The smaller scale lets the whole design fit: 480x320 in 1920x1080 gives min(4, 3.375), so
    // the viewport is 1620x1080 with 150-pixel bars on the left and right.
    const float scale = std::min(outputWidth / designWidth, outputHeight / designHeight);
    const float width = designWidth * scale;
    const float height = designHeight * scale;
    return Rect((outputWidth - width) * 0.5f, (outputHeight - height) * 0.5f, width, height);
}

void SdlRenderer::beginFrame(const Mat4& projection, const Rect& viewport) {
    _targets.clear();
    _frameHasBatch = false;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    _mapping.set(projection, viewport, true);
    const int x = static_cast<int>(std::lround(viewport.origin.x));
    const int y = static_cast<int>(std::lround(viewport.origin.y));
    _clips.assign(1,
                  SDL_Rect{x, y, static_cast<int>(std::lround(viewport.origin.x + viewport.size.width)) - x,
                           static_cast<int>(std::lround(viewport.origin.y + viewport.size.height)) - y});
}

// The Director must already have a view, which is used without a check.
void SdlRenderer::beginFrame() {
    Director* director = Director::getInstance();
    const View* view = director->getView();
    // The view's viewport has its origin at the bottom of the frame; SDL's is at the top.
    Rect viewport = view->getViewportRect();
    // With a frame 1080 high and a viewport 900 high starting 30 above the bottom, the top edge is
    // 1080 - 30 - 900 = 150.
    viewport.origin.y = view->getFrameSize().height - viewport.origin.y - viewport.size.height;
    beginFrame(director->getProjection(), viewport);
}

void SdlRenderer::endFrame() {
    // The last batch must go out before the counts are copied, or it would be missing from this
    // frame's figures. The frame is not presented here.
    flush();
    _lastFrame = _current;
    _current = {};
}

void SdlRenderer::drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) {
    if (count == 0) return;
    _current.quads += count;
    SDL_Texture* sdlTexture = nullptr;
    bool lookedUp = false;
    for (size_t i = 0; i < count; ++i) {
        const SDL_FPoint corners[4] = {_mapping.map(quads[i].bl.position), _mapping.map(quads[i].br.position),
                                       _mapping.map(quads[i].tl.position),
                                       _mapping.map(quads[i].tr.position)};
        // Quads wholly outside the clip draw no pixel, so they neither join nor break a batch:
        // nodes off the screen (the shop's neighbouring pages, monsters walking in) cost nothing.
        if (_outsideClip(corners)) continue;
        if (!lookedUp) {
            // Looked up for every call: a texture freed since may share an old one's address.
            sdlTexture = texture ? textureFor(texture) : nullptr;
            lookedUp = true;
            if (texture && !sdlTexture) return;
        }
        SDL_Vertex mapped[4];
        size_t corner = 0;
        for (const Vertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
            mapped[corner] =
                SDL_Vertex{corners[corner], SDL_Color{v->color.r, v->color.g, v->color.b, v->color.a},
                           SDL_FPoint{v->texCoord.x, v->texCoord.y}};
            ++corner;
        }
        _queue.add(texture, sdlTexture, blend, _clips.back(), _clips.front(), mapped);
    }
}

bool SdlRenderer::_outsideClip(const SDL_FPoint (&corners)[4]) const {
    // A clip without area holds nothing (SDL would read an empty clip as no clip at all).
    const SDL_Rect& clip = _clips.back();
    if (clip.w <= 0 || clip.h <= 0) return true;
    const auto all = [&corners](auto outside) {
        return std::all_of(std::begin(corners), std::end(corners), outside);
    };
    const float left = static_cast<float>(clip.x), right = static_cast<float>(clip.x + clip.w);
    const float top = static_cast<float>(clip.y), bottom = static_cast<float>(clip.y + clip.h);
    // All four corners must be beyond the same edge, so a slanted quad passing just outside a clip
    // corner is kept. Touching counts as outside: with a left edge at 100, a quad from 40 to 100
    // is dropped and one from 40 to 101 stays.
    return all([left](const SDL_FPoint& p) { return p.x <= left; }) ||
           all([right](const SDL_FPoint& p) { return p.x >= right; }) ||
           all([top](const SDL_FPoint& p) { return p.y <= top; }) ||
           all([bottom](const SDL_FPoint& p) { return p.y >= bottom; });
}

void SdlRenderer::flush() {
    for (size_t i = 0; i < _queue.size(); ++i) _submit(_queue[i]);
    _queue.clear();
}

void SdlRenderer::_submit(const BatchQueue::Batch& batch) {
    const size_t quads = batch.vertices.size() / 4;
    for (size_t q = _indices.size() / 6; q < quads; ++q) {
        const int base = static_cast<int>(q * 4);
        _indices.insert(_indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
    if (_rasterising || !_targets.empty()) {
        _applyClip(batch.clip);
        _setBlend(batch.sdlTexture, _isOpaque(batch) ? BlendFunc::DISABLE : batch.blend);
        SDL_RenderGeometry(_renderer, batch.sdlTexture, batch.vertices.data(),
                           static_cast<int>(batch.vertices.size()), _indices.data(),
                           static_cast<int>(quads * 6));
    }
    ++_current.drawCalls;
    if (!_frameHasBatch || batch.texture != _previousBatchTexture) ++_current.textureSwitches;
    _frameHasBatch = true;
    _previousBatchTexture = batch.texture;
}

bool SdlRenderer::_isOpaque(const BatchQueue::Batch& batch) {
    // Alpha blending an opaque pixel gives the pixel itself: copying it gives the same picture, and
    // the software rasteriser copies (and scales) several times faster than it blends.
    const bool alphaBlend =
        batch.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED || batch.blend == BlendFunc::ALPHA_PREMULTIPLIED;
    if (!alphaBlend || (batch.texture && !batch.texture->isOpaque())) return false;
    return std::all_of(batch.vertices.begin(), batch.vertices.end(),
                       [](const SDL_Vertex& vertex) { return vertex.color.a == 255; });
}

void SdlRenderer::_setBlend(SDL_Texture* texture, const BlendFunc& blend) {
    bool custom = false;
    const SDL_BlendMode mode = _mode(blend, custom);
    // For textured geometry SDL takes the blend mode from the texture, otherwise from the
    // renderer's draw state.
    const int result =
        texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(_renderer, mode);
    if (result != 0 && custom) {
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        }
    }
}

void SdlRenderer::pushClipRect(const Rect& worldRect) {
    const SDL_FPoint corners[4] = {
        _mapping.map(Vec3(worldRect.getMinX(), worldRect.getMinY(), 0)),
        _mapping.map(Vec3(worldRect.getMaxX(), worldRect.getMinY(), 0)),
        _mapping.map(Vec3(worldRect.getMinX(), worldRect.getMaxY(), 0)),
        _mapping.map(Vec3(worldRect.getMaxX(), worldRect.getMaxY(), 0)),
    };
    _clips.push_back(_intersect(_bounds(corners, 4), _clips.back()));
}

void SdlRenderer::popClipRect() {
    if (_clips.size() <= 1) {
        log("SdlRenderer: popClipRect without pushClipRect");
        return;
    }
    _clips.pop_back();
}

void SdlRenderer::_applyClip(const SDL_Rect& clip) {
    int width = 0, height = 0;
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    if (target) {
        SDL_QueryTexture(target, nullptr, nullptr, &width, &height);
    } else {
        SDL_GetRendererOutputSize(_renderer, &width, &height);
    }
    if (clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= width && clip.y + clip.h >= height) {
        // A clip covering the whole surface only costs the software rasteriser time.
        SDL_RenderSetClipRect(_renderer, nullptr);
    } else if (clip.w > 0 && clip.h > 0) {
        SDL_RenderSetClipRect(_renderer, &clip);
    }
}

void SdlRenderer::beginRenderTarget(Texture2D* target) {
    flush();
    SDL_Texture* texture = target ? textureFor(target) : nullptr;
    if (!texture) {
        log("SdlRenderer: no render target texture");
        return;
    }
    _targets.push_back({target, _mapping, _clips});
    SDL_SetRenderTarget(_renderer, texture);
    const Size content = target->getContentSize();
    const float pixelsWide = static_cast<float>(target->getPixelsWide());
    const float pixelsHigh = static_cast<float>(target->getPixelsHigh());
    _mapping.set(Mat4::IDENTITY, Rect(0, 0, pixelsWide, pixelsHigh), false);
    _mapping.a = content.width > 0 ? pixelsWide / content.width : 1.0f;
    _mapping.d = content.height > 0 ? pixelsHigh / content.height : 1.0f;
    _mapping.b = _mapping.c = _mapping.tx = _mapping.ty = 0.0f;
    _clips.assign(1, SDL_Rect{0, 0, target->getPixelsWide(), target->getPixelsHigh()});
}

void SdlRenderer::endRenderTarget() {
    if (_targets.empty()) {
        log("SdlRenderer: endRenderTarget without beginRenderTarget");
        return;
    }
    flush();
    TargetState previous = std::move(_targets.back());
    _targets.pop_back();
    SDL_SetRenderTarget(_renderer, _targets.empty() ? nullptr : textureFor(_targets.back().texture));
    _mapping = previous.mapping;
    _clips = std::move(previous.clips);
}

SDL_Texture* SdlRenderer::_createTexture(Texture2D* texture) {
    const int width = texture->getPixelsWide();
    const int height = texture->getPixelsHigh();
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Texture* created = nullptr;
    if (texture->isRenderTarget()) {
        created =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        if (created) {
            // A new target's pixels are undefined; render textures start transparent.
            SDL_Texture* current = SDL_GetRenderTarget(_renderer);
            SDL_SetRenderTarget(_renderer, created);
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
            SDL_RenderClear(_renderer);
            SDL_SetRenderTarget(_renderer, current);
        }
    } else {
        // The device texture gets the same format, so the picture keeps the format's precision.
        Uint32 format = SDL_PIXELFORMAT_RGBA32;
        int bytesPerPixel = 4;
        switch (texture->getPixelFormat()) {
            case Texture2D::PixelFormat::RGBA8888:
                break;
            case Texture2D::PixelFormat::RGB888:
                format = SDL_PIXELFORMAT_RGB24, bytesPerPixel = 3;
                break;
            case Texture2D::PixelFormat::RGB565:
                format = SDL_PIXELFORMAT_RGB565, bytesPerPixel = 2;
                break;
            case Texture2D::PixelFormat::RGBA4444:
                format = SDL_PIXELFORMAT_RGBA4444, bytesPerPixel = 2;
                break;
        }
        const PixelBytes& data = texture->getData();
        if (data.size() < static_cast<size_t>(width) * height * bytesPerPixel) {
            log("SdlRenderer: texture %s has no pixels", texture->getPath().c_str());
            return nullptr;
        }
        created = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
        if (created && SDL_UpdateTexture(created, nullptr, data.data(), width * bytesPerPixel) != 0) {
            SDL_DestroyTexture(created);
            created = nullptr;
        }
        // The device texture is a copy of its own; a picture from a file need not stay twice.
        if (created) texture->releaseFilePixels();
    }
    if (!created) {
        log("SdlRenderer: cannot create a %dx%d texture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(created, texture->isAntiAliased() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return created;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture) {
    auto* slot = static_cast<TextureSlot*>(texture->getRendererData());
    // The owner's address alone is not enough, since a new renderer may be created where an old
    // one stood; the flag tells them apart.
    if (slot && slot->owner == this && *slot->rendererAlive) return slot->texture;
    // A texture that cannot be made is remembered as such (null), so it is reported only once.
    SDL_Texture* created = _createTexture(texture);
    texture->setRendererData(new TextureSlot{created, _alive, this}, &_destroySlot);
    return created;
}

}  // namespace engine
