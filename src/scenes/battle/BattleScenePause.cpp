// BattleScene: the pause popup, pausing, resuming and leaving, and the HUD's button callbacks.
#include "battle/Battle.h"
#include "scenes/battle/BattleEndPopup.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattlePausePopup.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"

namespace {

// Stops and resumes the battle behind the pause popup and handles leaving it. Pausing locks the
// scene's buttons under one lock id, and resuming lifts that same id once the popup has hidden.
// _onPauseButton switches between the two and _exitBattle resumes before it leaves. In a match the
// sounds and music play on through a pause.
constexpr int LOCK_PAUSE = BattlePausePopup::LOCK_ID;
constexpr float PAUSED_MUSIC_VOLUME = 0.3f;
constexpr float MUSIC_FADE_DURATION = 0.5f;
constexpr float EXIT_MUSIC_FADE_DURATION = 0.3f;

}  // namespace

void BattleScene::_createPopups() {
    _pausePopup = BattlePausePopup::create([this] { _hidePausePopup(); }, [this] { _exitBattle(); });
    // One layer below the pause button, which therefore stays visible over the popup and can close
    // it; the end popup covers both.
    addChild(_pausePopup, battle_hud::PAUSE_BUTTON_Z_ORDER - 1);
    _endPopup = BattleEndPopup::create();
    addChild(_endPopup, battle_hud::PAUSE_BUTTON_Z_ORDER + 1);
}

bool BattleScene::_isPausePopupShown() const {
    // _paused falls as soon as hiding begins, so the visibility test covers the time until the
    // popup is gone.
    return _paused || _pausePopup->isVisible();
}

void BattleScene::_displayPausePopup() {
    _paused = true;
    _battle->notePause(true);
    // A spell held while pausing must not be cast (and paid for) when the finger lifts.
    _clearSelectedEffect();
    _touchDown.fill(false);
    Util::setLockOnAllDescendantButtons(this, true, LOCK_PAUSE);
    // Must follow the lock on all descendants, which includes this button; without it the player
    // could not resume with it.
    _hud->getPauseButton()->unlock(LOCK_PAUSE);
    _pausePopup->show();
    if (_multiplayer) return;
    SoundEngine::pauseSounds(false);
    SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), PAUSED_MUSIC_VOLUME, MUSIC_FADE_DURATION,
                             false);
}

void BattleScene::_hidePausePopup() {
    if (!_paused) return;
    const bool multiplayer = _multiplayer;
    // Buttons and sounds wait for the popup to finish hiding, while the battle itself resumes
    // below without waiting.
    _pausePopup->hide([this, multiplayer] {
        Util::setLockOnAllDescendantButtons(this, false, LOCK_PAUSE);
        // The popup's own buttons wait for the next time it shows.
        _pausePopup->lockButtons();
        if (!multiplayer) SoundEngine::resumeSounds(false);
    });
    _paused = false;
    _battle->notePause(false);
    if (!_multiplayer) {
        SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 1.0f, MUSIC_FADE_DURATION, false);
    }
}

void BattleScene::_exitBattle() {
    if (_leaving) return;
    _hidePausePopup();
    unscheduleUpdate();
    // Leaving a single-player battle on level 1 leads to the menu; any other level, or a match,
    // leads to the shop.
    _leaveFor(_level == 1 && !_multiplayer ? "menu" : "shop");
    // Comes after _hidePausePopup, which may have asked for the music at full volume; the request
    // for silence has to be the later one.
    SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 0.0f, EXIT_MUSIC_FADE_DURATION, true);
}

void BattleScene::_onPauseButton() {
    if (_paused) {
        _hidePausePopup();
    } else {
        _displayPausePopup();
    }
    SoundEngine::playSound("button", false, false, false);
}

void BattleScene::_onManaButton() {
    const BattleInput::Refusal refusal = _battle->apply(BattleInput::RefillMana{});
    if (refusal == BattleInput::Refusal::ACCEPTED) {
        // A refill refused because the battle is not running stays silent; any other refusal
        // shakes the mana holder.
        SoundEngine::playSound("mana_refill", false, false, false);
    } else if (refusal != BattleInput::Refusal::NOT_RUNNING) {
        _hud->shakeManaHolder(false);
    }
}
