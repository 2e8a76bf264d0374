// BattlePausePopup: the pause popup with its resume and exit buttons and the sound and music switches.
#include "scenes/battle/BattlePausePopup.h"

#include <algorithm>

#include "engine/DelayTime.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/TweenNode.h"

namespace {

// Builds four locked buttons on the popup picture and drives their lock state and mute icons.
// Showing first syncs the icons with the sound engine, then plays the entrance and releases the
// buttons after a delay; hiding locks them again and runs a callback once the exit animation ends.
// The mute switches change the sound engine, which holds the only mute state; the icons merely
// mirror it.
constexpr int BUTTON_TOUCH_PRIORITY = 1;
constexpr float BUTTON_PRESS_DURATION = 0.1f;
constexpr float MUTE_ICON_FADE_DURATION = 0.1f;

}  // namespace

// The popup comes back autoreleased, so the caller must add it to a parent or retain it to keep
// it. Returns null if the picture cannot be set up.
BattlePausePopup* BattlePausePopup::create(std::function<void()> onResume, std::function<void()> onExit) {
    auto* popup = new BattlePausePopup();
    if (popup->_init(std::move(onResume), std::move(onExit))) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool BattlePausePopup::_init(std::function<void()> onResume, std::function<void()> onExit) {
    if (!initWithPicture("ui/popup", std::min(15.0f * static_cast<float>(UI_U),
                                              0.65f * static_cast<float>(SCREEN_HEIGHT))))
        return false;
    // The slots must follow the order of BUTTON_NAMES, because getButton uses a name's index there
    // as the index here.
    _buttons[0] = _addButton("resume", 1.08f, -0.22f, 0.16f, std::move(onResume));
    _buttons[1] = _addButton("exit", 1.08f, 0.22f, 0.16f, std::move(onExit));
    _buttons[2] = _addButton("sound", 1.1f, -0.165f, -0.24f, [this] { _toggleMute(false); });
    _buttons[3] = _addButton("music", 1.1f, 0.165f, -0.24f, [this] { _toggleMute(true); });
    return true;
}

// Needs the picture in place, since its scale and the popup's content size drive the layout. x and
// y are fractions of that size measured from the centre: with a width of 400, x = -0.22 puts the
// button 88 units left of the middle.
vorn::Button* BattlePausePopup::_addButton(const std::string& name, float pressScale, float x, float y,
                                           std::function<void()> action) {
    const float scale = getPicture()->getScale();
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* image = FrameSprite::create("battle_ui/button_pause_" + name);
    image->setScale(scale);
    content->addChild(image);
    content->setContentSize(engine::Size(vorn::getNodeWorldWidth(image), vorn::getNodeWorldHeight(image)));
    if (name == "sound" || name == "music") {
        engine::Sprite* icon = FrameSprite::create("battle_ui/icon_pause_sound_disabled");
        icon->setScale(scale);
        const bool muted = name == "music" ? SoundEngine::isMusicMute() : SoundEngine::areSoundsMute();
        // The icon exists even when unmuted, at opacity 0, so that a later toggle only has to fade
        // it.
        icon->setOpacity(muted ? 255 : 0);
        content->addChild(icon, 0, MUTE_ICON_TAG);
    }
    vorn::Button* button = vorn::Button::create(
        [action = std::move(action)] {
            // The action runs before the click is requested, so the sound switch has already
            // changed the mute state by then.
            action();
            SoundEngine::playSound("button", false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, pressScale),
        BUTTON_TOUCH_PRIORITY);
    button->setName(name);
    button->setCascadeOpacityEnabled(true);
    button->setPosition(x * getContentSize().width, y * getContentSize().height);
    button->lock(LOCK_ID);
    addChild(button);
    return button;
}

vorn::Button* BattlePausePopup::getButton(const std::string& name) const {
    const auto found = std::find(BUTTON_NAMES.begin(), BUTTON_NAMES.end(), name);
    return found == BUTTON_NAMES.end() ? nullptr
                                       : _buttons[static_cast<size_t>(found - BUTTON_NAMES.begin())];
}

// Null for an unknown name, and also for "resume" and "exit", whose content has no child with this
// tag.
engine::Node* BattlePausePopup::getMuteIcon(const std::string& name) const {
    const vorn::Button* button = getButton(name);
    return button ? button->getContent()->getChildByTag(MUTE_ICON_TAG) : nullptr;
}

void BattlePausePopup::show() {
    // The M key may have changed the mutes since the popup was last seen.
    for (const char* name : {"sound", "music"}) {
        engine::Node* icon = getMuteIcon(name);
        if (!icon) continue;
        // A fade still running from a toggle would overwrite the opacity set below.
        icon->stopActionByTag(MUTE_ICON_ACTION_TAG);
        const bool muted =
            std::string(name) == "music" ? SoundEngine::isMusicMute() : SoundEngine::areSoundsMute();
        icon->setOpacity(muted ? 255 : 0);
    }
    runShowOrHideAction(engine::Spawn::create(
        ActionUtil::createPopupShowAnimation(true),
        engine::Sequence::create(engine::DelayTime::create(BUTTON_DELAY), engine::CallFunc::create([this] {
                                     Util::setLockOnAllDescendantButtons(this, false, LOCK_ID);
                                 }))));
}

void BattlePausePopup::hide(std::function<void()> then) {
    // Replacing a show that is still running also drops its pending unlock, so hiding within
    // BUTTON_DELAY leaves the buttons locked. In the same way, a show during the exit animation
    // drops the callback.
    runShowOrHideAction(engine::Sequence::create(ActionUtil::createPopupShowAnimation(false),
                                                 engine::CallFunc::create(then)));
    lockButtons();
}

void BattlePausePopup::lockButtons() {
    Util::setLockOnAllDescendantButtons(this, true, LOCK_ID);
}

void BattlePausePopup::_toggleMute(bool music) {
    // Holds the state before the switch, which the fade below relies on: if sounds were on, muted
    // is false, they get muted and the icon fades to 255.
    const bool muted = music ? SoundEngine::isMusicMute() : SoundEngine::areSoundsMute();
    if (music) {
        muted ? SoundEngine::unmuteMusic() : SoundEngine::muteMusic();
    } else {
        muted ? SoundEngine::unmuteSounds() : SoundEngine::muteSounds();
    }
    ActionUtil::replaceAction(getMuteIcon(music ? "music" : "sound"), MUTE_ICON_ACTION_TAG,
                              engine::FadeTo::create(MUTE_ICON_FADE_DURATION, muted ? 0 : 255));
}
