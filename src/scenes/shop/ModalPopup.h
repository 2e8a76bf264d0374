// ModalPopup: how the shop's list popups come and go over the scene whose buttons they lock.
#pragma once

#include <functional>

namespace engine {
class Node;
}

// The achievements list and the game-services panel share one rhythm: showing locks the scene's
// buttons at once and frees the popup's own a moment later, so a tap that opened the popup cannot
// land on it; hiding frees the scene only once the popup has gone.
namespace modal_popup {

// setOwnButtonsLocked locks or frees the popup's own buttons under lockId.
void show(engine::Node* popup, engine::Node* scene, int lockId, int actionTag,
          const std::function<void(bool)>& setOwnButtonsLocked);
void hide(engine::Node* popup, engine::Node* scene, int lockId, int actionTag,
          const std::function<void(bool)>& setOwnButtonsLocked);

}  // namespace modal_popup
