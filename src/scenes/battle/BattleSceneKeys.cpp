// BattleScene: playing with the keyboard (pathways, spells, mana, pause, mute, speed) and the keys' help.
#include <cmath>
#include <limits>
#include <optional>

#include "battle/Battle.h"
#include "battle/BattleReplay.h"
#include "battle/Monster.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/Sequence.h"
#include "engine/View.h"
#include "platform/PlatformBridge.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleScene.h"
#include "sound/SoundEngine.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/storage/Storage.h"

using engine::KeyCode;

namespace {

// Whether the keys' help has been shown by itself once, in the store.
const char* const KEY_HELP_SHOWN_KEY = "keyboard_help_shown";
constexpr float KEY_HELP_SECONDS = 6.0f;
constexpr float KEY_HELP_FADE = 0.3f;
// The end popup is added at PAUSE_BUTTON_Z_ORDER + 1, so + 2 keeps the help readable even over
// that popup.
constexpr int KEY_HELP_Z_ORDER = battle_hud::PAUSE_BUTTON_Z_ORDER + 2;
constexpr int KEY_HELP_ACTION_TAG = 1;

// The pathway a key fires: 1–4 top to bottom, and the arrows (the pad's D-pad and face buttons
// laid out the same way) up, left, right, down.
int pathwayForKey(KeyCode key) {
    switch (key) {
        case KeyCode::KEY_1:
        case KeyCode::KEY_UP_ARROW:
        case KeyCode::KEY_PAD_UP:
        case KeyCode::KEY_PAD_Y:
            return 0;
        case KeyCode::KEY_2:
        case KeyCode::KEY_LEFT_ARROW:
        case KeyCode::KEY_PAD_LEFT:
        case KeyCode::KEY_PAD_X:
            return 1;
        case KeyCode::KEY_3:
        case KeyCode::KEY_RIGHT_ARROW:
        case KeyCode::KEY_PAD_RIGHT:
        case KeyCode::KEY_PAD_B:
            return 2;
        case KeyCode::KEY_4:
        case KeyCode::KEY_DOWN_ARROW:
        case KeyCode::KEY_PAD_DOWN:
        case KeyCode::KEY_PAD_A:
            return 3;
        default:
            // -1 means the key fires nothing. Callers test for >= 0, because 0 is a real pathway.
            return -1;
    }
}

// Q, W, E; on the pad the shoulders healing and frost, either trigger the tornado.
int spellForKey(KeyCode key) {
    switch (key) {
        case KeyCode::KEY_Q:
        case KeyCode::KEY_PAD_LEFT_SHOULDER:
            return 0;
        case KeyCode::KEY_W:
        case KeyCode::KEY_PAD_RIGHT_SHOULDER:
            return 1;
        case KeyCode::KEY_E:
        case KeyCode::KEY_PAD_LEFT_TRIGGER:
        case KeyCode::KEY_PAD_RIGHT_TRIGGER:
            return 2;
        default:
            return -1;
    }
}

bool isPadKey(KeyCode key) {
    // This holds only while the pad's codes form the tail of KeyCode, starting at KEY_PAD_A. A
    // keyboard key added after them would be taken for a pad key.
    return static_cast<int>(key) >= static_cast<int>(KeyCode::KEY_PAD_A);
}

}  // namespace

// Decides whether a pad key belongs to the battle. A key answered with false is left unconsumed by
// _onKeyPressed, so whatever else listens to the pad can still use it.
bool BattleScene::_takesPadKey(KeyCode key) const {
    if (!isPadKey(key) || _leaving || _isEndPopupShown() || _hintPopup || _isTutorialShown()) return false;
    // Start is accepted before the tests below, so it also works while paused, before the battle
    // has started, and between tutorial steps.
    if (key == KeyCode::KEY_PAD_START) return true;
    // Paused, the pad drives the popup: B goes back, A taps where the pointer is.
    return !_paused && !_tutorial && _battle->hasStarted() &&
           (pathwayForKey(key) >= 0 || spellForKey(key) >= 0);
}

// Takes a key through a chain of gates, from the least restricted action to the most: the help,
// then pause and mute, then actions on the battlefield. Moving an action up or down the chain
// changes the states in which it works.
void BattleScene::_onKeyPressed(KeyCode key, engine::Event* event) {
    if (_leaving) return;
    if (isPadKey(key)) {
        if (!_takesPadKey(key)) return;
        // Only pad events that the battle takes are stopped here; keyboard events travel on in
        // every case.
        event->stopPropagation();
        if (key == KeyCode::KEY_PAD_START) {
            _onPauseButton();
            return;
        }
    }
    // Comes before the popup test, so the help can be opened and closed while a popup or tutorial
    // step is shown.
    if (key == KeyCode::KEY_QUESTION || key == KeyCode::KEY_F1) {
        _toggleKeyHelp();
        return;
    }
    if (_isEndPopupShown() || _hintPopup || _isTutorialShown()) return;
    if (key == KeyCode::KEY_P || key == KeyCode::KEY_SPACE) {
        _onPauseButton();
        return;
    }
    if (key == KeyCode::KEY_M) {
        // Everything off, or everything back on.
        const bool mute = !SoundEngine::areSoundsMute() || !SoundEngine::isMusicMute();
        // A mixed state counts as sounding: with sounds muted but music on, the first press
        // silences both and the next brings both back.
        mute ? SoundEngine::muteSounds() : SoundEngine::unmuteSounds();
        mute ? SoundEngine::muteMusic() : SoundEngine::unmuteMusic();
        return;
    }
    // The guided battles teach with the pointer; while paused the battlefield takes nothing.
    if (_paused || _tutorial || !_battle->hasStarted()) return;
    if (const int pathway = pathwayForKey(key); pathway >= 0) {
        // Remembered before the shot and whatever comes of it, because _castByKey aims at this
        // pathway when the pointer is not on one.
        _keyPathway = pathway;
        _shootPathway(pathway, true);
    } else if (const int spell = spellForKey(key); spell >= 0) {
        _castByKey(spell);
    } else if (key == KeyCode::KEY_R) {
        _onManaButton();
    } else if (key == KeyCode::KEY_F) {
        // Works as a toggle: at one tick per frame it asks for the fast speed, at more than one it
        // asks for the normal speed.
        _setFastForward(_ticksPerFrame == 1);
    }
}

// Casts a spell without dragging it. The pointer chooses the target if it rests on a pathway,
// otherwise the last pathway fired by key does; the battle then judges the cast, and its answer
// decides what the player sees.
void BattleScene::_castByKey(int spell) {
    int pathway = _keyPathway;
    float position = -1.0f;
    const std::optional<engine::Vec2>& pointer =
        engine::Director::getInstance()->getView()->getPointerLocation();
    if (pointer && _getPathwayOnTouchLocation(*pointer, true) != -1) {
        pathway = _getPathwayOnTouchLocation(*pointer, true);
        // Turns screen x into a fraction of the screen width, shifted left by half a pathway
        // height. With a height of 200 and a width of 1000, a pointer at x = 600 gives (600 - 100)
        // / 1000 = 0.5.
        position =
            (pointer->x - static_cast<float>(_pathwayHeight) / 2.0f) / static_cast<float>(SCREEN_WIDTH);
    } else {
        // On the chosen pathway, where its front monster is (the middle of the field without one).
        float front = std::numeric_limits<float>::max();
        // The front monster is the one with the smallest position that is not negative. Among
        // monsters at 0.7, 0.4 and -0.1 on this pathway the spell goes to 0.4.
        for (const Monster* monster : _battle->getMonstersOfCurrentWave()) {
            if (monster->getPathway() == pathway && !monster->isDestroyed() && monster->getPosition() >= 0.0f)
                front = std::min(front, monster->getPosition());
        }
        position = front == std::numeric_limits<float>::max() ? 0.5f : front;
    }
    // The battle's state is changed only through apply, so the effect is drawn after it has
    // accepted the cast. Refusals other than the two below give no sign to the player.
    const BattleInput::Refusal refusal = _battle->apply(BattleInput::CastSpell{spell, pathway, position});
    if (refusal == BattleInput::Refusal::ACCEPTED) {
        _showEffectAnimation(Battle::effectIndexToName(spell), pathway, position, false);
    } else if (refusal == BattleInput::Refusal::NOT_ENOUGH_MANA) {
        _hud->shakeManaHolder(true);
    } else if (refusal == BattleInput::Refusal::RECHARGING) {
        _hud->shakeSpellButton(spell);
    }
}

void BattleScene::_setFastForward(bool on) {
    // A match with a peer and the guided battles keep their normal speed.
    if (_multiplayer || _tutorial) return;
    const int ticks = on ? BattleReplay::FAST_FORWARD : 1;
    // Asking for the current speed ends here, so the battle notes only real changes and the button
    // sound is not played for nothing.
    if (ticks == _ticksPerFrame) return;
    _ticksPerFrame = ticks;
    _battle->noteSpeed(_ticksPerFrame);
    _hud->setFastForward(on);
    SoundEngine::playSound("button", false, false, false);
}

void BattleScene::_toggleKeyHelp() {
    if (_keyHelp) {
        _keyHelp->removeFromParent();
        _keyHelp = nullptr;
        return;
    }
    const float unit = static_cast<float>(U);
    vorn::Text* text = battle_hud::createOutlinedText(PlatformBridge::getLocaleString("battle_key_help"),
                                                      0.3f * battle_hud::hudSize());
    const engine::Size size = text->getContentSize();
    // The plate leaves 2 units of margin left and right and 1.5 above and below: with a unit of
    // 10, a text of 300 by 50 gets a plate of 340 by 80.
    auto* plate = engine::LayerColor::create(engine::Color4B(20, 28, 48, 200), size.width + 4.0f * unit,
                                             size.height + 3.0f * unit);
    plate->setName(KEY_HELP_NAME);
    plate->setPosition((static_cast<float>(SCREEN_WIDTH) - plate->getContentSize().width) / 2.0f,
                       (static_cast<float>(SCREEN_HEIGHT) - plate->getContentSize().height) / 2.0f);
    text->setPosition(plate->getContentSize().width / 2.0f, plate->getContentSize().height / 2.0f);
    plate->addChild(text);
    // The fade below runs on the plate alone; cascading carries its opacity over to the text.
    plate->setCascadeOpacityEnabled(true);
    addChild(plate, KEY_HELP_Z_ORDER);
    _keyHelp = plate;
    // It goes by itself after a while; the key takes it away sooner.
    auto* done =
        engine::Sequence::create(engine::DelayTime::create(KEY_HELP_SECONDS),
                                 engine::FadeTo::create(KEY_HELP_FADE, 0), engine::CallFunc::create([this] {
                                     // The pointer must be cleared along with the removal, or the
                                     // next key press would try to remove a plate that is gone
                                     // instead of showing a new one.
                                     _keyHelp->removeFromParent();
                                     _keyHelp = nullptr;
                                 }),
                                 nullptr);
    done->setTag(KEY_HELP_ACTION_TAG);
    plate->runAction(done);
}

void BattleScene::_showKeyHelpOnce() {
    // A battle that is skipped here leaves the stored flag untouched, so the help is still due in
    // a later one.
    if (_multiplayer || _tutorial || _hintPopup ||
        vorn::Storage::read(KEY_HELP_SHOWN_KEY, engine::Variant(false)).asBool())
        return;
    // Only this automatic showing sets the flag; opening the help by key does not use it up.
    vorn::Storage::write(KEY_HELP_SHOWN_KEY, engine::Variant(true));
    _toggleKeyHelp();
}
