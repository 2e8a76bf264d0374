// SettingsPopup: music and sound volumes, fullscreen and language, from the title and the shop.
#include "scenes/common/SettingsPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/View.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

namespace {

// Shows a modal panel whose buttons edit one GameSettings value, and saves every change at once.
// _init builds all the controls a single time and leaves them hidden; display reloads the file and
// shows them, hide puts them away. A volume or language press changes _settings, applies and saves
// it, then calls _refresh, which writes the labels from _settings and the engine's view. The input
// listeners exist from onEnter to onExit and act only while _shown is set.
const char* const FONT = "default";
const engine::Color3B OUTLINE_COLOR{26, 36, 59};
const engine::Color4B SHADE_COLOR{0, 0, 0, 150};
const engine::Color4B PLATE_COLOR{24, 34, 58, 235};
// The order in which the language button steps. Each code also needs a "settings_language_" text
// for the label and must be accepted by GameSettings::load, or the choice is lost on the next
// display.
const char* const LANGUAGES[] = {GameSettings::SYSTEM_LANGUAGE, "en", "de"};
constexpr int ROWS = 4;

float unit() {
    return static_cast<float>(UI_U);
}

vorn::Text* label(const std::string& text, float size) {
    vorn::Text* text_ = vorn::Text::create(text, FONT, size, engine::Color3B::WHITE, 0.0f);
    text_->setOutline(1, OUTLINE_COLOR, 255);
    return text_;
}

// Shrinks a label that would be wider than the room.
void fit(vorn::Text* text, float room) {
    // The scale is set outright rather than multiplied, so a label refitted after a shorter text
    // returns to 1. A width of 300 in a room of 240 gives 0.8; an empty label keeps 1.
    const float width = text->getContentSize().width;
    text->setScale(width > room && width > 0.0f ? room / width : 1.0f);
}

std::string percent(float volume) {
    // Rounded, because a product just below a whole number, such as 69.99, would be cut to 69%.
    return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

}  // namespace

SettingsPopup* SettingsPopup::create(std::function<void()> onLanguageChanged) {
    auto* popup = new SettingsPopup();
    // Handed to the autorelease pool only once _init has succeeded; a failed popup is deleted here
    // directly.
    if (popup->_init(std::move(onLanguageChanged))) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool SettingsPopup::_init(std::function<void()> onLanguageChanged) {
    if (!Node::init()) return false;
    setName(NAME);
    _onLanguageChanged = std::move(onLanguageChanged);
    _settings = GameSettings::load();
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    addChild(engine::LayerColor::create(SHADE_COLOR, width, height));

    // Set before any row or button is built, because _addRow and the button widths are worked out
    // from it.
    _plateSize =
        engine::Size(std::min(0.8f * width, 26.0f * unit()), std::min(0.86f * height, 17.0f * unit()));
    auto* plate = engine::LayerColor::create(PLATE_COLOR, _plateSize.width, _plateSize.height);
    plate->setPosition((width - _plateSize.width) / 2.0f, (height - _plateSize.height) / 2.0f);
    addChild(plate);
    vorn::Text* title = label(PlatformBridge::getLocaleString("settings_title"), 1.2f * unit());
    fit(title, 0.9f * _plateSize.width);
    title->setPosition(width / 2.0f, plate->getPositionY() + _plateSize.height - 1.5f * unit());
    addChild(title);

    // The member pointer tells the shared volume code which field of _settings its buttons change.
    _addRow("settings_music", 0, _volumeControls("music", &GameSettings::musicVolume));
    _addRow("settings_sound", 1, _volumeControls("sound", &GameSettings::soundVolume));
    const float pillWidth = 0.42f * _plateSize.width;
    vorn::Button* fullscreen = _pill("settings_fullscreen", "", pillWidth, [] {
        engine::View* view = engine::Director::getInstance()->getView();
        // The label is not rewritten here; the timer started in onEnter picks up the new state.
        view->requestFullscreen(!view->isFullscreen());
    });
    // Tag 1 is the caption _pill adds. It is created empty and gets its text from _refresh.
    _fullscreenLabel = static_cast<vorn::Text*>(fullscreen->getContent()->getChildByTag(1));
    _addRow("settings_fullscreen", 2, fullscreen);
    vorn::Button* language = _pill("settings_language", "", pillWidth, [this] { _nextLanguage(); });
    _languageLabel = static_cast<vorn::Text*>(language->getContent()->getChildByTag(1));
    _addRow("settings_language", 3, language);

    vorn::Button* ok = _pill("settings_ok", PlatformBridge::getLocaleString("menu_ok"),
                             0.3f * _plateSize.width, [this] { hide(); });
    ok->setPosition(width / 2.0f, plate->getPositionY() + 1.6f * unit());
    addChild(ok);

    setVisible(false);
    // Comes after all rows, since it writes to the four labels they create.
    _refresh();
    return true;
}

void SettingsPopup::_addRow(const std::string& captionKey, int row, Node* controls) {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float top = (static_cast<float>(SCREEN_HEIGHT) + _plateSize.height) / 2.0f - 3.8f * unit();
    // Four rows leave three gaps. On a plate 17 units high a gap is (17 - 6.6) / 3 * 0.9 = 3.12
    // units, so the first row lies 3.8 units below the top edge and the last 3.8 + 9.36 = 13.16,
    // which leaves room for the OK button near the bottom.
    const float rowHeight = (_plateSize.height - 6.6f * unit()) / static_cast<float>(ROWS - 1) * 0.9f;
    const float y = top - static_cast<float>(row) * rowHeight;
    const float left = (width - _plateSize.width) / 2.0f;
    vorn::Text* caption = label(PlatformBridge::getLocaleString(captionKey), 0.75f * unit());
    caption->setAlignment(-1);
    fit(caption, 0.45f * _plateSize.width);
    caption->setPosition(left + 1.2f * unit(), y);
    addChild(caption);
    controls->setPosition(left + 0.72f * _plateSize.width, y);
    addChild(controls);
}

// Puts the minus and plus buttons 2.6 units either side of the value label. The name goes into the
// button names and also picks the label to remember: "music" sets _musicValue, anything else
// _soundValue.
engine::Node* SettingsPopup::_volumeControls(const std::string& name, float GameSettings::*volume) {
    engine::Node* controls = engine::Node::create();
    const float step = 2.6f * unit();
    vorn::Button* down = _pill("settings_" + name + "_down", "-", 2.0f * unit(),
                               [this, volume] { _changeVolume(volume, -GameSettings::VOLUME_STEP); });
    down->setPositionX(-step);
    controls->addChild(down);
    vorn::Button* up = _pill("settings_" + name + "_up", "+", 2.0f * unit(),
                             [this, volume] { _changeVolume(volume, GameSettings::VOLUME_STEP); });
    up->setPositionX(step);
    controls->addChild(up);
    vorn::Text* value = label("", 0.75f * unit());
    controls->addChild(value);
    (name == "music" ? _musicValue : _soundValue) = value;
    return controls;
}

vorn::Button* SettingsPopup::_pill(const std::string& name, const std::string& text, float width,
                                   std::function<void()> action) {
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* plate = FrameSprite::createScaled("ui/button", 1.6f * unit());
    const float plateWidth = vorn::getNodeWorldWidth(plate);
    // The plate already has its height, so only the horizontal scale is stretched to the wanted
    // width. An empty sprite has no width and is left alone to avoid dividing by zero.
    if (plateWidth > 0.0f) plate->setScaleX(plate->getScaleX() * width / plateWidth);
    content->addChild(plate);
    content->setContentSize(engine::Size(width, vorn::getNodeWorldHeight(plate)));
    // A sign alone ("-", "+") may be larger than a word.
    vorn::Text* caption = label(text, (text.size() == 1 ? 1.1f : 0.7f) * unit());
    fit(caption, 0.8f * width);
    // _init looks the caption up by this tag, so the two must change together.
    content->addChild(caption, 0, 1);
    auto* button = vorn::Button::create(
        [action = std::move(action)] {
            // The action runs before the click, so a step on the sound row is heard at its new
            // volume.
            action();
            SoundEngine::playSound("button", false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(0.1f, 1.1f), PRIORITY - 1);
    button->setName(name);
    button->setCascadeOpacityEnabled(true);
    return button;
}

void SettingsPopup::_changeVolume(float GameSettings::*volume, float step) {
    // Rounding to tenths stops repeated steps of 0.1 from drifting, and the clamp makes a press at
    // either end harmless: 1.0 + 0.1 stays 1.0.
    _settings.*volume = std::round(std::clamp(_settings.*volume + step, 0.0f, 1.0f) * 10.0f) / 10.0f;
    _settings.applyVolumes();
    _settings.save();
    _refresh();
}

void SettingsPopup::_nextLanguage() {
    const auto* current = std::find_if(std::begin(LANGUAGES), std::end(LANGUAGES),
                                       [this](const char* code) { return _settings.language == code; });
    // A code not in the list counts as the first entry, so the next press gives "en". From "de",
    // index 2, (2 + 1) % 3 leads back to the system's language.
    const size_t index =
        current == std::end(LANGUAGES) ? 0 : static_cast<size_t>(current - std::begin(LANGUAGES));
    _settings.language = LANGUAGES[(index + 1) % std::size(LANGUAGES)];
    _settings.save();
    // Refills the locale table before the refresh and the callback, so both run after the switch.
    _settings.reloadLanguage();
    _refresh();
    if (_onLanguageChanged) _onLanguageChanged();
}

// Rewrites only the texts that show a state; the title, the row captions and the OK button keep
// the words they got in _init. Fullscreen is asked of the view because _settings does not hold it.
void SettingsPopup::_refresh() {
    _musicValue->setText(percent(_settings.musicVolume));
    _soundValue->setText(percent(_settings.soundVolume));
    const bool fullscreen = engine::Director::getInstance()->getView()->isFullscreen();
    _fullscreenLabel->setText(PlatformBridge::getLocaleString(fullscreen ? "settings_on" : "settings_off"));
    _languageLabel->setText(PlatformBridge::getLocaleString("settings_language_" + _settings.language));
    fit(_languageLabel, 0.35f * _plateSize.width);
}

void SettingsPopup::display() {
    // Read again each time, so changes saved elsewhere since the popup was built are shown and not
    // overwritten by the next press.
    _settings = GameSettings::load();
    _refresh();
    _shown = true;
    setVisible(true);
}

void SettingsPopup::hide() {
    // The flag and the visibility change together: the listeners look only at the flag, so a
    // hidden popup with it still set would go on blocking input.
    _shown = false;
    setVisible(false);
}

void SettingsPopup::onEnter() {
    Node::onEnter();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Up, the popup takes every touch its buttons do not, so nothing below reacts.
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch*, engine::Event*) { return _shown; };
    dispatcher->addEventListenerWithFixedPriority(_touchListener.get(), PRIORITY);
    _keyboardListener = engine::EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](engine::KeyCode, engine::Event* event) {
        // Presses are held back as well as releases, so listeners further down see neither half of
        // a keystroke.
        if (_shown) event->stopPropagation();
    };
    _keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        if (!_shown) return;
        event->stopPropagation();
        // Every key is stopped while the popup is up, but only the back key closes it.
        if (key == engine::KeyCode::KEY_BACK) hide();
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener.get(), PRIORITY);
    // The fullscreen key may change the window while the popup is up.
    schedule(
        [this](float) {
            if (_shown) _refresh();
        },
        0.25f, "settingsRefresh");
}

void SettingsPopup::onExit() {
    Node::onExit();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Undoes onEnter. The handlers capture this popup, so they must not stay registered once it
    // has left the scene, and entering again creates new ones.
    dispatcher->removeEventListener(_touchListener.get());
    dispatcher->removeEventListener(_keyboardListener.get());
}
