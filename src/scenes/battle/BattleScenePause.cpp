// BattleScene: the pause popup's frame, pausing and resuming, and the HUD's button callbacks.
#include <algorithm>

#include "battle/Battle.h"
#include "engine/BlendFunc.h"
#include "engine/DelayTime.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

using engine::Node;

namespace {

constexpr int LOCK_PAUSE = 2;
constexpr int TAG_POPUP = 9;
constexpr float PAUSED_MUSIC_VOLUME = 0.3f;
constexpr float MUSIC_FADE_DURATION = 0.5f;

}  // namespace

void BattleScene::_createPausePopup() {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    _pausePopup = Node::create();
    _pausePopup->setCascadeOpacityEnabled(true);
    _pausePopup->setPosition(width / 2.0f, height / 2.0f);
    _pausePopup->setVisible(false);
    _pausePopup->setOpacity(0);
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * width, 2.0f * height);
    veil->setPosition(-width, -height);
    veil->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    _pausePopup->addChild(veil);
    engine::Sprite* sprite =
        FrameSprite::createScaled("ui/popup", std::min(15.0f * static_cast<float>(UI_U), 0.65f * height));
    _pausePopup->addChild(sprite, 0, 0);
    // Measured at full size: the popup waits at half scale until it is shown.
    _pausePopup->setScale(1.0f);
    _pausePopup->setContentSize(
        engine::Size(vorn::getNodeWorldWidth(sprite), vorn::getNodeWorldHeight(sprite)));
    _pausePopup->setScale(0.5f);
    ActionUtil::bindPopupSwingAnimation(_pausePopup, {}, 3.0f, 6.0f);
    addChild(_pausePopup, battle_hud::PAUSE_BUTTON_Z_ORDER - 1);
}

bool BattleScene::_isPausePopupShown() const {
    return _paused || _pausePopup->isVisible();
}

void BattleScene::_displayPausePopup() {
    _paused = true;
    _touchDown.fill(false);
    Util::setLockOnAllDescendantButtons(this, true, LOCK_PAUSE);
    _hud->getPauseButton()->unlock(LOCK_PAUSE);
    Node* popup = _pausePopup;
    ActionUtil::replaceAction(
        _pausePopup, TAG_POPUP,
        engine::Spawn::create(
            ActionUtil::createPopupShowAnimation(true),
            engine::Sequence::create(engine::DelayTime::create(0.25f), engine::CallFunc::create([popup] {
                                         Util::setLockOnAllDescendantButtons(popup, false, LOCK_PAUSE);
                                     }))));
    if (_multiplayer) return;
    SoundEngine::pauseSounds(false);
    SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), PAUSED_MUSIC_VOLUME, MUSIC_FADE_DURATION,
                             false);
}

void BattleScene::_hidePausePopup() {
    if (!_paused) return;
    const bool multiplayer = _multiplayer;
    ActionUtil::replaceAction(_pausePopup, TAG_POPUP,
                              engine::Sequence::create(ActionUtil::createPopupShowAnimation(false),
                                                       engine::CallFunc::create([this, multiplayer] {
                                                           Util::setLockOnAllDescendantButtons(this, false,
                                                                                               LOCK_PAUSE);
                                                           if (!multiplayer) SoundEngine::resumeSounds(false);
                                                       })));
    _paused = false;
    Util::setLockOnAllDescendantButtons(_pausePopup, true, LOCK_PAUSE);
    if (!_multiplayer) {
        SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 1.0f, MUSIC_FADE_DURATION, false);
    }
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
    if (!_battle->hasStarted()) return;
    if (_battle->getMana() <= Battle::MAX_MANA - 1 &&
        Player::getInstance()->getNumGems() >= Battle::MANA_REFILL_COSTS) {
        _battle->refillMana();
        SoundEngine::playSound("mana_refill", false, false, false);
    } else {
        _hud->shakeManaHolder(false);
    }
}
