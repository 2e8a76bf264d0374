// BattleScene: the guided first battles — when each tutorial step appears and what its end does.
#include <cmath>

#include "battle/Battle.h"
#include "battle/Monster.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/battle/MonsterNode.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialSteps.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/ScreenUnits.h"

namespace {

// Leads the player through the first battles by steps. _startTutorialStep locks the buttons, lifts
// the HUD part in question over the veil and hands the tutorial a callback for the step's end.
// That callback may start the battle, fire a shot, begin the next step or remove the tutorial.
// Steps that depend on monsters are begun by _watchTutorial, which checks the objects layer while
// no step is visible. Once _tutorial is null, the scene's tests on it let the battle run unguided.
constexpr int TUTORIAL_Z_ORDER = 4;
// The HUD part a step talks about is lifted over the tutorial's veil while the step is shown.
constexpr int RAISED_Z_ORDER = TUTORIAL_Z_ORDER + 1;
constexpr int HUD_Z_ORDER = 1;
constexpr int LOCK_TUTORIAL = 3;
constexpr int TORNADO = 2;

}  // namespace

void BattleScene::_createTutorial() {
    if (_multiplayer || Tutorial::getTutorialStepForCurrentState(this) == TutorialSteps::FINISHED) return;
    _tutorial = Tutorial::create(this);
    // Without its pictures there is no tutorial; the battle then simply starts.
    if (!_tutorial) return;
    addChild(_tutorial, TUTORIAL_Z_ORDER);
    if (_level == 1) {
        // The first battle is about the elements alone.
        for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) _hud->getSpellButton(i).button->setVisible(false);
        _hud->getManaButton()->setVisible(false);
    }
    // Keeps every button locked until a step ends and its callback lifts LOCK_TUTORIAL.
    Util::setLockOnAllDescendantButtons(this, true, LOCK_TUTORIAL);
}

bool BattleScene::_isTutorialShown() const {
    return _tutorial != nullptr && _tutorial->isVisible();
}

void BattleScene::_removeTutorial() {
    _tutorial->removeFromParent();
    // The null pointer is what gives back the keys and the fast speed, which are refused while
    // _tutorial is set.
    _tutorial = nullptr;
}

void BattleScene::_startTutorialStep() {
    Util::setLockOnAllDescendantButtons(this, true, LOCK_TUTORIAL);
    engine::Vec2 point;
    std::function<void()> done;
    switch (_tutorial->getStep()) {
        case 0:
            done = [this] { _startBattle(); };
            break;
        case 1:
            done = [this] { _shootPathway(1, false); };
            break;
        case 2:
            _hud->getCooldownHolder()->setLocalZOrder(RAISED_Z_ORDER);
            done = [this] {
                _hud->getCooldownHolder()->setLocalZOrder(HUD_Z_ORDER);
                // The step about the cooldown leads straight into the next one, without waiting
                // for _watchTutorial.
                _startTutorialStep();
            };
            break;
        case 3:
            _hud->getLevelProgressHolder()->setLocalZOrder(RAISED_Z_ORDER);
            done = [this] {
                _hud->getLevelProgressHolder()->setLocalZOrder(HUD_Z_ORDER);
                _removeTutorial();
            };
            break;
        case 6:
            for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) {
                _hud->getSpellButton(i).button->setLocalZOrder(RAISED_Z_ORDER);
            }
            done = [this] {
                for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) {
                    vorn::Button* button = _hud->getSpellButton(i).button;
                    button->setLocalZOrder(HUD_Z_ORDER);
                    // The step's end has just unlocked everything, so spells and mana are locked
                    // again here: the battle runs, but they stay out of reach until the step about
                    // the tornado.
                    button->lock(LOCK_TUTORIAL);
                }
                _hud->getManaButton()->lock(LOCK_TUTORIAL);
                _startBattle();
            };
            break;
        case 7: {
            // Only the tornado answers now: the hand shows the way from its button.
            vorn::Button* tornado = _hud->getSpellButton(TORNADO).button;
            tornado->setLocalZOrder(RAISED_Z_ORDER);
            tornado->unlock(LOCK_TUTORIAL);
            // The button's position is relative to its parent, while the pointing hand needs it in
            // world space.
            point = tornado->getParent()->convertToWorldSpace(tornado->getPosition());
            done = [this] {
                _hud->getSpellButton(TORNADO).button->setLocalZOrder(HUD_Z_ORDER);
                _removeTutorial();
            };
            break;
        }
        default:
            return;
    }
    _tutorial->step(
        [this, done] {
            // Unlocks before done() runs, so that locks set by done() remain. In the opposite
            // order step 6 would lose its locks on the spells.
            Util::setLockOnAllDescendantButtons(this, false, LOCK_TUTORIAL);
            done();
        },
        point);
}

void BattleScene::_watchTutorial() {
    // While a step is visible its own end decides what follows; starting another here would cut
    // into it.
    if (!_tutorial || _tutorial->isVisible()) return;
    const int step = _tutorial->getStep();
    if (step == 2) {
        // The next words wait until the first monster is gone.
        for (engine::Node* child : getLayer("objects")->getChildren()) {
            // One monster with this id still on the layer is enough to keep the step waiting.
            if (const auto* monster = dynamic_cast<MonsterNode*>(child);
                monster && monster->getMonsterId() == 1) {
                return;
            }
        }
        _startTutorialStep();
    } else if (step == 1 || step == 7) {
        // Steps about a monster start as soon as one is fully on screen.
        const float width = static_cast<float>(SCREEN_WIDTH);
        for (engine::Node* child : getLayer("objects")->getChildren()) {
            const auto* monster = dynamic_cast<MonsterNode*>(child);
            if (monster && monster->getPositionX() > 0.0f &&
                monster->getPositionX() <= width - monster->getContentSize().width) {
                _startTutorialStep();
                return;
            }
        }
    }
}

// Limits casting during step 7 to the target being taught, so the lesson's spell is not wasted
// elsewhere. Outside that step every cast passes.
bool BattleScene::_isTutorialCastAllowed(int pathway, float position) const {
    if (!_tutorial || _tutorial->getStep() != 7) return true;
    if (pathway != 2 && pathway != 3) return false;
    const auto& wave = _battle->getMonstersOfCurrentWave();
    // Without monsters there is nothing to aim at, and front() on an empty wave would be
    // undefined.
    if (wave.empty()) return false;
    // Half the radius is allowed to either side: if the radius were 0.2, a monster at 0.6 would
    // accept positions from 0.5 to 0.7.
    return std::fabs(position - wave.front()->getPosition()) <= Battle::EFFECT_RADIUS / 2.0f;
}
