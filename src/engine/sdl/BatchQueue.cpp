// BatchQueue: the quads of a frame waiting to be drawn, grouped into as few draw calls as the picture allows.
#include "engine/sdl/BatchQueue.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Every pixel the quad can touch: SDL's rasterisers round the corners to whole pixels and filter
// only inside what they cover, so nothing outside [floor(min), ceil(max)) on either axis.
SDL_Rect _box(const SDL_Vertex (&quad)[4]) {
    float minX = quad[0].position.x, maxX = minX, minY = quad[0].position.y, maxY = minY;
    for (const SDL_Vertex& vertex : quad) {
        minX = std::min(minX, vertex.position.x);
        maxX = std::max(maxX, vertex.position.x);
        minY = std::min(minY, vertex.position.y);
        maxY = std::max(maxY, vertex.position.y);
    }
    const int x0 = static_cast<int>(std::floor(minX)), y0 = static_cast<int>(std::floor(minY));
    const int x1 = static_cast<int>(std::ceil(maxX)), y1 = static_cast<int>(std::ceil(maxY));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool _intersect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool _contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect _union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

}  // namespace

bool BatchQueue::_overlaps(const Batch& batch, const SDL_Rect& box) {
    if (!_intersect(batch.bounds, box)) return false;
    return std::any_of(batch.boxes.begin(), batch.boxes.end(),
                       [&box](const SDL_Rect& other) { return _intersect(other, box); });
}

BatchQueue::Batch& BatchQueue::_newBatch(Texture2D* texture, SDL_Texture* sdlTexture, const BlendFunc& blend,
                                         const SDL_Rect& clip, bool cut) {
    if (_count == _batches.size()) _batches.emplace_back();
    Batch& batch = _batches[_count++];
    batch.texture = texture;
    batch.sdlTexture = sdlTexture;
    batch.blend = blend;
    batch.clip = clip;
    batch.cut = cut;
    batch.vertices.clear();
    batch.boxes.clear();
    return batch;
}

bool BatchQueue::_takes(Batch& batch, const SDL_Rect& box, const SDL_Rect& clip, bool uncut) {
    // Every quad of a batch must look as under its own clip: a whole one under any clip holding
    // it, a cut one under that very clip.
    if (uncut) return _contains(batch.clip, box);
    if (SDL_RectEquals(&batch.clip, &clip)) return true;
    if (batch.cut || !_contains(clip, batch.bounds)) return false;
    batch.clip = clip;
    batch.cut = true;
    return true;
}

void BatchQueue::add(Texture2D* texture, SDL_Texture* sdlTexture, const BlendFunc& blend,
                     const SDL_Rect& clip, const SDL_Rect& outermost, const SDL_Vertex (&quad)[4]) {
    // The clip keeps the quad from every pixel outside it.
    const SDL_Rect whole = _box(quad);
    SDL_Rect box{0, 0, 0, 0};
    if (!SDL_IntersectRect(&whole, &clip, &box)) return;
    const bool uncut = SDL_RectEquals(&box, &whole);
    Batch* target = nullptr;
    // Back from the newest batch: the first one that fits takes the quad, unless a batch in
    // between shares a pixel with it, which then must stay drawn below the quad.
    for (size_t i = _count; i-- > 0;) {
        Batch& batch = _batches[i];
        if (batch.texture == texture && batch.sdlTexture == sdlTexture && batch.blend == blend &&
            _takes(batch, box, clip, uncut)) {
            target = &batch;
            break;
        }
        if (_overlaps(batch, box)) break;
    }
    // A whole quad starts its batch without a clip, so that quads from anywhere may join it.
    if (!target) target = &_newBatch(texture, sdlTexture, blend, uncut ? outermost : clip, !uncut);
    target->bounds = target->boxes.empty() ? box : _union(target->bounds, box);
    target->boxes.push_back(box);
    target->vertices.insert(target->vertices.end(), std::begin(quad), std::end(quad));
}

}  // namespace engine
