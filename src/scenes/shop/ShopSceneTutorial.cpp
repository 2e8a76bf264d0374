// ShopScene: the tutorial's steps in the shop — what each step shows of the shop and what its end does.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "engine/Actions.h"
#include "engine/EventListenerKeyboard.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/RotaryLayer.h"
#include "scenes/shop/ShopItems.h"
#include "scenes/shop/ShopScene.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialSteps.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/ScreenUnits.h"

namespace {

// Item whose upgrade button step 4 lifts over the veil.
const char* const COOLDOWN_ITEM = "elements_cooldown";
const char* const TUTORIAL_START_KEY = "startTutorialStep";
// The first shop visit shows only the one page, a little higher so the fox has room below it.
constexpr int FIRST_SHOP_LEVEL = 2;
constexpr float FIRST_SHOP_WHEEL_HEIGHT = 0.1f;
constexpr float ICON_WIGGLE_DURATION = 0.25f;
constexpr float ICON_WIGGLE_ANGLE = 7.0f;

// One page name per element in index order; the first is the page _showPageForTip turns to when
// none of them is in front.
std::vector<std::string> elementPages() {
    std::vector<std::string> pages;
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) pages.push_back("element_" + Element::indexToName(i));
    return pages;
}

// A node's position is given in its parent's space, so the node must have a parent when this is
// called.
engine::Vec2 worldPosition(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

}  // namespace

void ShopScene::_createTutorial() {
    // With nothing left to teach, _tutorial stays null, and the other tutorial methods that can be
    // reached then return at once.
    if (Tutorial::getTutorialStepForCurrentState(TutorialHost::Kind::SHOP) == TutorialSteps::FINISHED) return;
    _tutorial = Tutorial::create(TutorialHost::plain(TutorialHost::Kind::SHOP));
    // Without its pictures there is no tutorial; the shop then works as always.
    if (!_tutorial) return;
    addChild(_tutorial, TUTORIAL_Z_ORDER);
}

// Called at the end of construction: the locks must reach every button the shop has built.
void ShopScene::_prepareForTutorial() {
    if (!_tutorial) return;
    // Holds every button until a step unlocks the one it wants tapped or the end of the step
    // releases them all.
    Util::setLockOnAllDescendantButtons(this, true, LOCK_TUTORIAL);
    if (_level == FIRST_SHOP_LEVEL) {
        // The wheel is null as long as the player has not opened a page.
        if (_rotaryLayer)
            _rotaryLayer->setPositionY(FIRST_SHOP_WHEEL_HEIGHT * static_cast<float>(SCREEN_HEIGHT));
        _helpButton->setVisible(false);
    }
}

void ShopScene::_startTutorialAfterDelay() {
    scheduleOnce(
        [this](float) {
            // Taking off the entering lock does not free the buttons yet, as LOCK_TUTORIAL still
            // holds them; the step started below decides which one may react.
            Util::setLockOnAllDescendantButtons(this, false, LOCK_ENTERING);
            _keyboardListener->setEnabled(true);
            _startTutorialStep();
        },
        TUTORIAL_START_DELAY, TUTORIAL_START_KEY);
}

void ShopScene::_removeTutorial() {
    // Must not be called without a tutorial. The pointer is cleared right after the removal, since
    // hasTutorial and _startTutorialStep go by it.
    _tutorial->removeFromParent();
    _tutorial = nullptr;
}

void ShopScene::_startTutorialStep() {
    if (!_tutorial) return;
    Util::setLockOnAllDescendantButtons(this, true, LOCK_TUTORIAL);
    // Stays at zero for the steps that point at nothing in the shop.
    engine::Vec2 point;
    std::function<void()> putBack;
    const int step = _tutorial->getStep();
    switch (step) {
        case 4:
            // Also fills putBack, which the end of the step uses to return the button to its page.
            point = _liftCooldownUpgrade(putBack);
            break;
        case 5:
            // The one shop button this step leaves usable; it is raised from under the tutorial
            // (order 4) to order 10.
            _battleButton->unlock(LOCK_TUTORIAL);
            _battleButton->setLocalZOrder(TUTORIAL_RAISED_Z_ORDER);
            point = worldPosition(_battleButton);
            break;
        case 9:
            _showPageForTip(elementPages(), "_damage");
            break;
        case 10:
            _showPageForTip({"element_ice_tiles"}, "_tiles_damage");
            break;
        case 11:
            if (_rotaryLayer) _rotaryLayer->snapToPage("tower_blue");
            break;
        case 12:
            _showPageForTip(elementPages(), "_pierce_chance");
            break;
        default:
            break;
    }
    // The callback runs after this method has returned, so it holds its own copies of step and
    // putBack.
    _tutorial->step(
        [this, step, putBack] {
            Util::setLockOnAllDescendantButtons(this, false, LOCK_TUTORIAL);
            // Only step 4 has a successor in the same visit; any other step ends the tutorial
            // here.
            if (step != 4) {
                _removeTutorial();
                return;
            }
            if (putBack) putBack();
            // Locked again so that nothing can be tapped in the 0.7 s before the next step, which
            // reads its number from the tutorial anew.
            Util::setLockOnAllDescendantButtons(this, true, LOCK_TUTORIAL);
            runAction(engine::Sequence::create(engine::DelayTime::create(TUTORIAL_NEXT_STEP_DELAY),
                                               engine::CallFunc::create([this] { _startTutorialStep(); })));
        },
        point);
}

engine::Vec2 ShopScene::_liftCooldownUpgrade(std::function<void()>& putBack) {
    ShopItems::ItemParts* parts = _items->getItemParts(COOLDOWN_ITEM);
    // If the item or its button is missing, putBack stays empty and the point is zero; the step
    // still runs, and its end checks putBack before calling it.
    if (parts == nullptr || parts->count("button") == 0) return {};
    auto* button = static_cast<vorn::Button*>(parts->at("button"));
    engine::Node* parent = button->getParent();
    const engine::Vec2 home = button->getPosition();
    const int homeZOrder = button->getLocalZOrder();
    // Has to be worked out while the button is still on its page. It then serves as the position
    // in the scene, so button and hand share the same point.
    const engine::Vec2 world = worldPosition(button);
    // Kept alive while it changes parents.
    button->retain();
    button->removeFromParentAndCleanup(false);
    button->setPosition(world);
    addChild(button, TUTORIAL_RAISED_Z_ORDER);
    button->release();
    button->unlock(LOCK_TUTORIAL);
    // Holds plain pointers, so the button and its old parent must outlive the step. Position and
    // order are the ones noted before the move, which puts the button back exactly where it was.
    putBack = [button, parent, home, homeZOrder] {
        button->retain();
        button->removeFromParentAndCleanup(false);
        button->setPosition(home);
        parent->addChild(button, homeZOrder);
        button->release();
    };
    return world;
}

void ShopScene::_showPageForTip(const std::vector<std::string>& pages, const std::string& attribute) {
    // The wheel stays put if one of the pages is already in front. The list must not be empty:
    // none_of is true for an empty list, and front() would then have nothing to return.
    if (_rotaryLayer && std::none_of(pages.begin(), pages.end(), [this](const std::string& page) {
            return _rotaryLayer->isSnappedToPage(page);
        })) {
        _rotaryLayer->snapToPage(pages.front());
    }
    // Goes through all elements, not just the page in front, so the icons already wiggle when the
    // player turns the wheel. Elements without such an item are skipped.
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        ShopItems::ItemParts* parts = _items->getItemParts("element_" + Element::indexToName(i) + attribute);
        if (parts != nullptr && parts->count("icon") != 0) {
            ActionUtil::bindRotateAnimation(parts->at("icon"), ICON_WIGGLE_DURATION, ICON_WIGGLE_ANGLE);
        }
    }
}
