// HintPopup: building, showing and closing the popup; the demonstration is in HintPopupDemo.cpp.
#include "tutorial/HintPopup.h"

#include <algorithm>
#include <utility>

#include "engine/BlendFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/common/SceneUtil.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::Node;

namespace {

// Builds a popup on the running scene, locks the buttons beneath it and undoes that when it
// closes. Construction runs from the backdrop, which sets the popup's size, to the button and then
// the texts, which may move the button down. Showing and closing share one action tag, so closing
// replaces a show animation still running, and demo sounds stay silent during either. The close
// animation ends by unlocking the scene, calling the caller's callback and removing the popup. One
// looping demo sound at most is remembered, and it is faded or stopped with the popup.
const engine::Color3B OUTLINE_COLOR(26, 36, 59);
constexpr float BUTTON_PRESS_DURATION = 0.1f;
constexpr float BUTTON_PRESS_SCALE = 1.075f;
constexpr float SWING_DURATION = 3.0f;
constexpr float SWING_ANGLE = 6.0f;
constexpr int TEXT_Z_ORDER = 1;

// Takes a locale key, not the text to show.
vorn::Text* createText(const std::string& key, float size, const engine::Color3B& color,
                       const engine::Color3B& outline) {
    vorn::Text* text = vorn::Text::create(PlatformBridge::getLocaleString(key), "default", size, color, 0.0f);
    text->setOutline(1, outline, 255);
    return text;
}

}  // namespace

// Shared by all popups, with -1 for no loop. Music has that id too, but only effects are stored
// here.
int HintPopup::_loopedSoundId = -1;

// Returns null, without locking anything, when there is no running scene or the set-up fails.
// Otherwise the scene holds the popup, and the returned pointer is good only until the close
// animation removes it.
HintPopup* HintPopup::createAndDisplay(Hint hint, const std::string& monsterName, int zOrder,
                                       std::function<void()> onClose) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        engine::log("hint popup: no running scene");
        return nullptr;
    }
    auto* popup = new HintPopup();
    if (!popup->_init(hint, monsterName, std::move(onClose))) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    // Before the popup joins the scene, so that its own button keeps only its own lock.
    Util::setLockOnAllDescendantButtons(scene, true, LOCK_ID);
    scene->addChild(popup, zOrder);
    ActionUtil::bindPopupSwingAnimation(popup, {popup->_okButton}, SWING_DURATION, SWING_ANGLE);
    // The tag lets close() replace this animation and _playDemoSound notice that it is running.
    ActionUtil::replaceAction(popup, SHOW_ACTION_TAG, ActionUtil::createPopupShowAnimation(true));
    if (hint == Hint::NEW_MONSTER) popup->_startDemo();
    return popup;
}

float HintPopup::getDemoWalkDuration(const std::string& monsterName) {
    return monsterName == "pinkie" ? 1.25f : 2.25f;
}

// The order of the steps matters: the button is placed by the height the backdrop measures, and
// laying out the description needs the button to exist.
bool HintPopup::_init(Hint hint, const std::string& monsterName, std::function<void()> onClose) {
    if (!Node::init()) return false;
    _monsterName = monsterName;
    _onClose = std::move(onClose);
    _walkDuration = getDemoWalkDuration(monsterName);

    // The back key closes the popup even while its button still waits.
    _keyboardListener = engine::EventListenerKeyboard::create();
    _keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
        if (key == engine::KeyCode::KEY_BACK) close();
    };
    // The listener is registered by priority and not bound to the node, and its handler captures
    // the popup, so close() and onExit both have to take it off.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        _keyboardListener.get(), KEYBOARD_PRIORITY);

    setPosition(static_cast<float>(SCREEN_WIDTH) / 2.0f, static_cast<float>(SCREEN_HEIGHT) / 2.0f);
    // Lets the children fade along with the popup's own opacity.
    setCascadeOpacityEnabled(true);
    _addBackdrop();
    _addOkButton();
    if (hint == Hint::NEW_MONSTER) _addTexts();
    // Only now: the layout is measured at the popup's full size.
    setVisible(false);
    setOpacity(0);
    setScale(0.5f);
    return true;
}

void HintPopup::_addBackdrop() {
    const float screenWidth = static_cast<float>(SCREEN_WIDTH);
    const float screenHeight = static_cast<float>(SCREEN_HEIGHT);
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * screenWidth, 2.0f * screenHeight);
    // The popup's origin is the screen's centre, so the veil reaches a full screen width and
    // height to each side. At the starting scale of 0.5 that is still half a screen each way, just
    // enough to cover it.
    veil->setPosition(-screenWidth, -screenHeight);
    // Black stays zero when multiplied by its alpha, so the colour suits premultiplied blending as
    // it is.
    veil->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(veil);

    engine::Sprite* background = FrameSprite::createScaled(
        "ui/popup", std::min(15.0f * static_cast<float>(UI_U), 0.65f * screenHeight));
    addChild(background);
    _width = vorn::getNodeWorldWidth(background);
    _height = vorn::getNodeWorldHeight(background);
    setContentSize(engine::Size(_width, _height));
}

void HintPopup::_addOkButton() {
    const float uiUnit = static_cast<float>(UI_U);
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* back = FrameSprite::createScaled("ui/button", 1.8f * uiUnit);
    content->addChild(back);
    // A node does not take its size from its children, so the background's size is passed on.
    content->setContentSize(engine::Size(vorn::getNodeWorldWidth(back), vorn::getNodeWorldHeight(back)));
    content->addChild(createText("menu_ok", 1.05f * uiUnit, engine::Color3B::WHITE, OUTLINE_COLOR));

    _okButton = vorn::Button::create(
        [this] {
            // close() only starts the closing animation, so the popup still exists when the click
            // sound is played.
            close();
            SoundEngine::playSound("button", false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, BUTTON_PRESS_SCALE),
        BUTTON_TOUCH_PRIORITY);
    _okButton->setCascadeOpacityEnabled(true);
    _okButton->setName(OK_BUTTON_NAME);
    _okButton->setPosition(0.0f, -0.3f * _height);
    // This lock has its own id, so the delay and the scene-wide lock can be released
    // independently.
    _okButton->lock(OWN_BUTTON_LOCK_ID);
    vorn::Button* button = _okButton;
    _okButton->runAction(engine::Sequence::create(engine::DelayTime::create(BUTTON_DELAY),
                                                  engine::CallFunc::create([this, button] {
                                                      // The back key may have started the closing during
                                                      // the delay. close() locks with the same id, and
                                                      // unlocking here would make the button live again.
                                                      if (!_closing) button->unlock(OWN_BUTTON_LOCK_ID);
                                                  })));
    addChild(_okButton);
}

void HintPopup::_addTexts() {
    const float uiUnit = static_cast<float>(UI_U);
    vorn::Text* title = createText("hint_new_monster", uiUnit, engine::Color3B::WHITE, OUTLINE_COLOR);
    title->setPosition(0.0f, 0.3f * _height);
    addChild(title, TEXT_Z_ORDER);

    vorn::Text* label =
        createText("hint_new_monster_ability", 0.85f * uiUnit, engine::Color3B::WHITE, OUTLINE_COLOR);
    // This comes to -0.1 of the height, so in a popup 500 high the caption's centre is 50 below
    // the middle.
    label->setPosition(0.0f, 0.2f * _height - 0.3f * _height);
    addChild(label, TEXT_Z_ORDER);

    // Dark on a light outline, so the description stands apart from the white captions.
    vorn::Text* ability = createText("hint_new_monster_ability_" + _monsterName, 0.85f * uiUnit,
                                     OUTLINE_COLOR, engine::Color3B::WHITE);
    _layOutAbility(label, ability);
    addChild(ability, TEXT_Z_ORDER);
    _abilityLabel = label;
    _abilityText = ability;
}

// A description of two lines, set right under its caption, would reach the OK button on most
// screens. The button first gives way downwards, as far as the popup's frame allows; only a text
// that still does not fit (or is wider than the popup) is shrunk, from its top.
void HintPopup::_layOutAbility(const vorn::Text* label, vorn::Text* ability) {
    const float uiUnit = static_cast<float>(UI_U);
    const float gap = ABILITY_GAP * uiUnit;
    const float buttonHeight = _okButton->getContentSize().height;
    // The caption's lower edge; positions here are centres, with y growing upwards.
    const float top = label->getPositionY() - label->getContentSize().height / 2.0f;
    const engine::Size size = ability->getContentSize();

    // The lowest centre at which the button stays above the frame. With a height of 500, a frame
    // fraction of 0.1 and a button 60 high it is -200 + 30 = -170.
    const float lowestButtonY = -(0.5f - FRAME_FRACTION) * _height + buttonHeight / 2.0f;
    const float wantedButtonY = top - size.height - gap - buttonHeight / 2.0f;
    // The inner min keeps a short text from pulling the button up, and the outer max makes the
    // frame win over the text. With top at -65, a gap of 10 and a text 60 high the button wants
    // -165 and gets it; a text 90 high wants -195 and gets -170.
    const float buttonY = std::max(lowestButtonY, std::min(_okButton->getPositionY(), wantedButtonY));
    _okButton->setPositionY(buttonY);

    // In the second case the room is -65 - (-170 + 30 + 10) = 65, so the text 90 high is scaled to
    // about 0.72.
    const float room = top - (buttonY + buttonHeight / 2.0f + gap);
    float scale = 1.0f;
    if (size.height > room && size.height > 0.0f) scale = room / size.height;
    // The smaller of the two scales is taken, so height and width both fit.
    if (size.width > MAX_TEXT_WIDTH * _width) scale = std::min(scale, MAX_TEXT_WIDTH * _width / size.width);
    ability->setScale(scale);
    // Half the scaled height below top, so shrinking leaves the upper edge where it was.
    ability->setPosition(0.0f, top - scale * size.height / 2.0f);
}

void HintPopup::close() {
    // The button and the back key can both get here; a second call would restart the animation and
    // so put off the callback.
    if (_closing) return;
    _closing = true;
    Util::setLockOnAllDescendantButtons(this, true, OWN_BUTTON_LOCK_ID);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener.get());
    ActionUtil::replaceAction(this, SHOW_ACTION_TAG,
                              engine::Sequence::create(ActionUtil::createPopupShowAnimation(false),
                                                       engine::CallFunc::create([this] {
                                                           // Unlocked before the callback, so that a new popup
                                                           // opened there keeps the lock it sets. The parent is
                                                           // still available because RemoveSelf comes last.
                                                           Util::setLockOnAllDescendantButtons(
                                                               getParent(), false, LOCK_ID);
                                                           // A copy: the callback may drop the
                                                           // caller's last interest in the popup.
                                                           const std::function<void()> onClose = _onClose;
                                                           if (onClose) onClose();
                                                       }),
                                                       engine::RemoveSelf::create()));
    // This also clears the remembered id, so onExit does not cut the fade short.
    _fadeOutLoopedSound();
}

void HintPopup::onExit() {
    Node::onExit();
    // Taken off the scene some other way (the scene went): nothing may outlive the popup.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener.get());
    if (_loopedSoundId != -1) {
        // Reached with a loop still remembered only when close() has not handed it to a fade, so
        // it is stopped at once.
        SoundEngine::stopSound(_loopedSoundId);
        _loopedSoundId = -1;
    }
}

void HintPopup::_playDemoSound(const std::string& name, bool loop) {
    // Found while the show or close animation runs, so no demo sound starts over either.
    if (getActionByTag(SHOW_ACTION_TAG)) return;
    const int id = SoundEngine::playSound(name, loop, false, false);
    // Set through the sound's record, so a muted game stays silent and the level applies after
    // unmuting.
    SoundEngine::setSoundVolume(id, DEMO_SOUND_VOLUME);
    if (!loop) return;
    // The previous loop is faded out before its id is replaced, as nothing could reach it
    // afterwards.
    _fadeOutLoopedSound();
    _loopedSoundId = id;
}

void HintPopup::_fadeOutLoopedSound() {
    if (_loopedSoundId == -1) return;
    // The last argument makes the sound engine stop the loop when the fade ends, so the id can be
    // forgotten right away.
    SoundEngine::fadeSoundTo(_loopedSoundId, 0.0f, SOUND_FADE_DURATION, true);
    _loopedSoundId = -1;
}
