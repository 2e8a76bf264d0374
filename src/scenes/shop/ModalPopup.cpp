// Showing and hiding a shop popup with its locks.
#include "scenes/shop/ModalPopup.h"

#include "engine/DelayTime.h"
#include "engine/InstantActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/SceneUtil.h"
#include "util/Util.h"

namespace modal_popup {

namespace {
// Seconds from the start of the show animation until the popup's own buttons respond.
constexpr float OWN_BUTTONS_DELAY = 0.25f;
}

void show(engine::Node* popup, engine::Node* scene, int lockId, int actionTag,
          const std::function<void(bool)>& setOwnButtonsLocked) {
    Util::setLockOnAllDescendantButtons(scene, true, lockId);
    // Spawn runs the delay beside the show animation, so the own buttons are freed after 0.25 s
    // whatever the animation's length. The callback holds its own copy of setOwnButtonsLocked, as
    // it fires after show has returned.
    ActionUtil::replaceAction(
        popup, actionTag,
        engine::Spawn::create(ActionUtil::createPopupShowAnimation(true),
                              engine::Sequence::create(engine::DelayTime::create(OWN_BUTTONS_DELAY),
                                                       engine::CallFunc::create([setOwnButtonsLocked] {
                                                           setOwnButtonsLocked(false);
                                                       }))));
}

void hide(engine::Node* popup, engine::Node* scene, int lockId, int actionTag,
          const std::function<void(bool)>& setOwnButtonsLocked) {
    // A Sequence here, unlike the Spawn in show: the scene stays locked until the closing
    // animation has ended. The scene is captured as a raw pointer, so it must still exist then.
    ActionUtil::replaceAction(
        popup, actionTag,
        engine::Sequence::create(ActionUtil::createPopupShowAnimation(false),
                                 engine::CallFunc::create([scene, lockId, setOwnButtonsLocked] {
                                     Util::setLockOnAllDescendantButtons(scene, false, lockId);
                                     // The scene's unlock reaches the popup's own buttons
                                     // too; they wait for the next show.
                                     setOwnButtonsLocked(true);
                                 })));
    // Takes effect at once, while the popup is still closing.
    setOwnButtonsLocked(true);
}

}  // namespace modal_popup
