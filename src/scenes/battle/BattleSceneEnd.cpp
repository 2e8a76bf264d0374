// BattleScene: the end of a battle, its summary and the way back to the menu or the shop.
#include "battle/Battle.h"
#include "engine/DelayTime.h"
#include "engine/InstantActions.h"
#include "engine/Sequence.h"
#include "player/Player.h"
#include "scenes/battle/BattleEndPopup.h"
#include "scenes/battle/BattleRecording.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"

namespace {

// Closes a battle in two steps: _displayEndPopup freezes the input and shows the summary, and
// _hideEndPopup, reached from the popup's callback or the back key, picks the next scene and goes
// through _leaveFor. _saveRecording may be called at each of these points, because it drops the
// recording the first time.
constexpr float MUSIC_FADE_DURATION = 0.25f;

}  // namespace

bool BattleScene::_isEndPopupShown() const {
    return _endPopup->isDisplayed();
}

void BattleScene::_displayEndPopup() {
    if (_isEndPopupShown()) return;
    _hidePausePopup();
    _clearSelectedEffect();
    // A finger still held down would otherwise go on firing its element behind the summary.
    _touchDown.fill(false);
    Util::setLockOnAllDescendantButtons(this, true, BattleEndPopup::LOCK_ID);
    _endPopup->display(BattleEndSummary::fromBattle(*_battle, _multiplayer, _level),
                       [this] { _hideEndPopup(); });
    SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 0.0f, MUSIC_FADE_DURATION, false);
}

void BattleScene::_skipEndPopupAnimations() {
    _endPopup->skipAnimations();
}

void BattleScene::_hideEndPopup() {
    // The popup's callback and the back key can both arrive here; the second one is ignored.
    if (_leaving) return;
    _skipEndPopupAnimations();
    _endPopup->runHideAnimation();
    // A player whose highest level is still 1 goes to the menu, everyone else to the shop.
    _leaveFor(Player::getInstance()->getMaxLevel() == 1 ? "menu" : "shop");
    SoundEngine::stopSound(SoundEngine::getRunningMusicId());
    SoundEngine::playSound("transition", false, false, true);
}

void BattleScene::_saveRecording() {
    if (!_recording) return;
    BattleRecording::save(*_recording, *_battle);
    // The battle holds a plain pointer to the recording, so it must let go before reset frees it.
    // This happens whether or not the save succeeded, so there is no second attempt.
    _battle->setRecording(nullptr);
    _recording.reset();
}

void BattleScene::_leaveFor(std::string target) {
    // Set before anything else, as the guard that callers test; _leaveFor itself does not test it.
    _leaving = true;
    _saveRecording();
    // A build without the shop (tests, tools) still finds its way out.
    if (!SceneDirectory::find(target)) target = "menu";
    Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, target);
    runAction(engine::Sequence::create(engine::DelayTime::create(SOUND_STOP_DELAY),
                                       engine::CallFunc::create([] { SoundEngine::stopSounds(false); })));
}
