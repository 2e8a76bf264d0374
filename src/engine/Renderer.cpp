// The traversal bookkeeping shared by every Renderer: drawing nodes with a global z order last.
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

void Renderer::deferDraw(Node* node, const Mat4& transform, uint32_t flags, float globalZOrder) {
    _deferred.push_back(DeferredDraw{node, transform, flags, globalZOrder, _deferred.size()});
}

void Renderer::endVisit() {
    if (--_visitDepth > 0 || _deferred.empty()) {
        return;
    }
    // std::sort with the sequence as tie-breaker: stable order without a temporary buffer.
    std::sort(_deferred.begin(), _deferred.end(), [](const DeferredDraw& a, const DeferredDraw& b) {
        return a.globalZOrder < b.globalZOrder ||
               (a.globalZOrder == b.globalZOrder && a.sequence < b.sequence);
    });
    for (const DeferredDraw& item : _deferred) {
        item.node->draw(*this, item.transform, item.flags);
    }
    _deferred.clear();
}

}  // namespace engine
