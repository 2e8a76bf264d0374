// BattleScene: touches on the pathways and spell buttons, the effect area marker and the back key.
#include <algorithm>
#include <cmath>
#include <string>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "engine/Event.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "scenes/battle/BattleEndPopup.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/common/ActionUtil.h"
#include "tutorial/Tutorial.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

using engine::Vec2;

namespace {

// Turns touches and the back key into battle input. A point is mapped to a pathway, the battle is
// asked through check or apply, and its answer decides which view reacts. Finger 0 fires elements
// and picks up a spell by its button; finger 1, while down, takes over the aiming. The handlers
// share _touchDown, _touchPosition and _selectedEffect, and the marker's fades depend on the last
// position being stored only after the marker has been updated.
constexpr int TAG_EFFECT_AREA_MARKER = 2;
constexpr float MARKER_FADE_DURATION = 0.15f;

}  // namespace

// Splits the band from the top edge of the first pathway to the bottom edge of the last into four
// equal parts, counted from the top. With a height of 100 and centres at 625, 525, 425 and 325 the
// band runs from 275 to 675: y 600 gives 0.75 and so pathway 0. y 275 gives exactly 4, which the
// clamp turns into 3. Lenient adds 50 on each side, so 700 still counts as pathway 0.
int BattleScene::_getPathwayOnTouchLocation(const Vec2& point, bool lenient) const {
    const float half = std::trunc(static_cast<float>(_pathwayHeight) / 2.0f);
    const float top = static_cast<float>(_pathwayPositions[0]) + half;
    const float bottom = static_cast<float>(_pathwayPositions[NUM_PATHWAYS - 1]) - half;
    if (bottom <= point.y && point.y <= top) {
        const int pathway = static_cast<int>(std::trunc(4.0f - 4.0f * (point.y - bottom) / (top - bottom)));
        return std::clamp(pathway, 0, NUM_PATHWAYS - 1);
    }
    if (!lenient) return -1;
    const float margin = static_cast<float>(_pathwayHeight) / 2.0f;
    if (top < point.y && point.y <= top + margin) return 0;
    if (bottom - margin <= point.y && point.y < bottom) return NUM_PATHWAYS - 1;
    return -1;
}

// Fades only when the point crosses the edge of the pathways, which it sees by comparing point
// with previous. Callers use this: Vec2() as previous lies below the pathways and forces the
// marker to appear, while the same point twice with no spell selected makes it fade out if the
// point is on a pathway.
void BattleScene::_showOrHideEffectAreaMarker(const Vec2& point, const Vec2& previous) {
    const int pathway = _getPathwayOnTouchLocation(point, true);
    const int previousPathway = _getPathwayOnTouchLocation(previous, true);
    if (_selectedEffect != -1 && pathway != -1) {
        // The marker follows the finger also on the frame it appears, not from its last place.
        _effectAreaMarker->setPosition(point);
        if (previousPathway == -1) {
            _effectAreaMarker->setVisible(true);
            ActionUtil::replaceAction(_effectAreaMarker, TAG_EFFECT_AREA_MARKER,
                                      engine::FadeTo::create(MARKER_FADE_DURATION, 255));
        }
        return;
    }
    if (previousPathway != -1) {
        // The shared tag lets a new fade replace the running one, so a late Hide cannot blank a
        // marker that is appearing again.
        ActionUtil::replaceAction(_effectAreaMarker, TAG_EFFECT_AREA_MARKER,
                                  engine::Sequence::create(engine::FadeTo::create(MARKER_FADE_DURATION, 0),
                                                           engine::Hide::create()));
        return;
    }
    _effectAreaMarker->setPosition(point);
}

// The pathway may be -1 here, since callers pass on what the point gave. The battle's answer is
// the only test, and the element array is indexed only after ACCEPTED. The shake is kept for taps
// because a held finger asks again on every tick.
void BattleScene::_shootPathway(int pathway, bool tapped) {
    const BattleInput::Refusal refusal = _battle->apply(BattleInput::Shoot{pathway});
    if (refusal == BattleInput::Refusal::ACCEPTED) {
        _elementNodes[static_cast<size_t>(pathway)]->triggerShot();
    } else if (refusal == BattleInput::Refusal::COOLING_DOWN && tapped) {
        _hud->shakeCooldown(true);
    }
}

// Called on each tick of _advance, so an element fires again as soon as the battle accepts it
// while finger 0 stays down. The pathway is looked up anew each time, so sliding the finger
// changes the element.
void BattleScene::_fireHeldElementShot() {
    if (!_touchDown[0] || _selectedEffect != -1 || _isEndPopupShown() || _tutorial) return;
    _shootPathway(_getPathwayOnTouchLocation(_touchPosition[0], false), false);
}

bool BattleScene::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    const int id = touch->getId();
    // The touch arrays have two places, so other fingers are refused before their id is used as an
    // index.
    if (id < 0 || id > 1 || !_battle->hasStarted() || _isPausePopupShown() || _hintPopup) {
        return false;
    }
    // The summary takes only the taps that skip its reveal; the battlefield takes none.
    if (_isEndPopupShown()) return id == 0 && _endPopup->containsPoint(touch->getLocation());
    // During the guided steps only the tornado step lets the player act, and only with spells.
    if (_tutorial && !(_isTutorialShown() && _tutorial->getStep() == 7)) return false;
    const Vec2 point = touch->getLocation();
    _touchDown[static_cast<size_t>(id)] = true;
    _touchPosition[static_cast<size_t>(id)] = point;
    if (id == 1) {
        // A second finger pulls the marker to itself at once when a spell is already being
        // dragged.
        if (_selectedEffect != -1) _showOrHideEffectAreaMarker(point, Vec2());
        return true;
    }
    for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) {
        const vorn::Button* button = _hud->getSpellButton(i).button;
        // A hidden or locked button does not take the touch, which then falls through to the
        // pathway beneath.
        if (!vorn::isNodeVisibleInSceneGraph(button) || button->isLocked() ||
            !vorn::isWorldPointInNode(point, button)) {
            continue;
        }
        if (_onSpellButtonTouched(i, point)) return true;
        // A refused touch never ends here, so it must not stay down (it would fire elements).
        _touchDown[0] = false;
        _touchPosition[0] = Vec2();
        return false;
    }
    if (_tutorial) return false;
    _touchPathway(point);
    return true;
}

// Only asks the battle; the spell is cast by _castSelectedEffect when the finger lifts. True means
// that a drag has begun.
bool BattleScene::_onSpellButtonTouched(int index, const Vec2& point) {
    // Where the spell goes is known when the finger lifts; until then any pathway stands for it.
    const BattleInput::Refusal refusal = _battle->check(BattleInput::CastSpell{index, 0, Element::POSITION});
    // The button shows its recharge whatever else refuses the spell.
    if (_battle->getEffectRechargeTime(Battle::effectIndexToName(index)) > 0.0f)
        _hud->shakeSpellButton(index);
    if (refusal == BattleInput::Refusal::NOT_ENOUGH_MANA) _hud->shakeManaHolder(true);
    if (refusal != BattleInput::Refusal::ACCEPTED) return false;
    // Must be set before the marker call, which shows nothing while no spell is selected.
    _selectedEffect = index;
    _showOrHideEffectAreaMarker(point, Vec2());
    return true;
}

void BattleScene::_touchPathway(const Vec2& point) {
    _shootPathway(_getPathwayOnTouchLocation(point, false), true);
}

void BattleScene::_onTouchMoved(engine::Touch* touch, engine::Event*) {
    const int id = touch->getId();
    if (id < 0 || id > 1) return;
    const Vec2 point = touch->getLocation();
    // Finger 0 moves the marker only while finger 1 is up. The old position is passed on before
    // the line below overwrites it.
    if (!_touchDown[1] || id == 1)
        _showOrHideEffectAreaMarker(point, _touchPosition[static_cast<size_t>(id)]);
    _touchPosition[static_cast<size_t>(id)] = point;
}

void BattleScene::_onTouchEnded(engine::Touch* touch, engine::Event*) {
    const int id = touch->getId();
    if (id < 0 || id > 1) return;
    const Vec2 point = touch->getLocation();
    _touchDown[static_cast<size_t>(id)] = false;
    _touchPosition[static_cast<size_t>(id)] = Vec2();
    // The finger that aims casts: finger 1 if it was down, else finger 0. Lifting finger 0 while
    // finger 1 is still down drops the spell without casting it.
    if (_selectedEffect != -1 && (!_touchDown[1] || id == 1)) {
        _castSelectedEffect(point);
        // Cleared after the cast, which still reads it, and before the marker call, which fades
        // out only when no spell is selected.
        _selectedEffect = -1;
        _showOrHideEffectAreaMarker(point, point);
    } else if (_selectedEffect != -1 && id == 0) {
        _selectedEffect = -1;
        _showOrHideEffectAreaMarker(point, point);
    }
    if (id == 0 && _isEndPopupShown() && _endPopup->containsPoint(point)) _skipEndPopupAnimations();
}

void BattleScene::_clearSelectedEffect() {
    _selectedEffect = -1;
    // From where the marker stands: a shown marker always stands on a pathway, so it fades out there.
    const Vec2 at = _effectAreaMarker->getPosition();
    _showOrHideEffectAreaMarker(at, at);
}

void BattleScene::_castSelectedEffect(const Vec2& point) {
    const int pathway = _getPathwayOnTouchLocation(point, true);
    if (pathway == -1 || _isEndPopupShown()) return;
    // The position is a share of the screen width, measured from half a pathway height in. With a
    // pathway height of 100 and a width of 1000, x 550 gives 0.5.
    const float position =
        (point.x - static_cast<float>(_pathwayHeight) / 2.0f) / static_cast<float>(SCREEN_WIDTH);
    if (!_isTutorialCastAllowed(pathway, position)) return;
    if (_battle->apply(BattleInput::CastSpell{_selectedEffect, pathway, position}) ==
        BattleInput::Refusal::ACCEPTED) {
        _showEffectAnimation(Battle::effectIndexToName(_selectedEffect), pathway, position, false);
    }
}

void BattleScene::_onKeyReleased(engine::KeyCode key, engine::Event* event) {
    // The pad's buttons act when pressed; their release must not reach a fallback either.
    if (_takesPadKey(key)) event->stopPropagation();
    if (key != engine::KeyCode::KEY_BACK || _leaving || _hintPopup || _isTutorialShown()) return;
    // The back key acts on whatever is in front: it leaves from the summary, closes an open pause
    // popup, and otherwise opens one.
    if (_isEndPopupShown()) {
        _hideEndPopup();
    } else if (_paused) {
        _hidePausePopup();
    } else {
        _displayPausePopup();
    }
}
