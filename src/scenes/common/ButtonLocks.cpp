// Util's button locks: one lock id applied to every button of a subtree.
#include "engine/Node.h"
#include "scenes/common/SceneUtil.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"

void Util::setLockOnAllDescendantButtons(engine::Node* node, bool lock, int id) {
    if (!node) return;
    vorn::traverseNodeDescendants(
        node,
        [lock, id](engine::Node* visited) {
            auto* button = dynamic_cast<vorn::Button*>(visited);
            if (!button) return;
            if (lock) {
                button->lock(id);
            } else {
                button->unlock(id);
            }
        },
        true, true);
}
