// MenuScene: building the title screen, its animations, its input and its transitions.
#include "scenes/menu/MenuScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EaseActions.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/RepeatActions.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneInput.h"
#include "scenes/common/SettingsPopup.h"
#include "scenes/menu/MenuCornerButtons.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"
#include "vorn/storage/Storage.h"

using engine::EaseSineInOut;
using engine::EaseSineOut;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

// Assembles the title screen once in _init: the landscape, whose layers are registered by name and
// set in motion, then the logo, the invitation, the links and the corner buttons. onEnter adds the
// tap and key listeners disabled and a timer switches them on; onExit takes them out again.
// onEnteringTransition and onLeavingTransition only run actions on nodes that _init has made, and
// the second is handed to the scene change as a callback. From here the player's input leads to
// another scene, a web page, the settings popup or the end of the game.
const char* const FONT = "default";
const engine::Color3B OUTLINE_COLOR(26, 36, 59);
const char* const MENU_MUSIC = "music_menu";
const char* const LOW_MEMORY_KEY = "listenToLowMemory";
const char* const UPDATE_POSITION_KEY = "updatePosition";
const char* const ENABLE_INPUT_KEY = "enableInput";
constexpr float LOW_MEMORY_POLL_INTERVAL = 0.5f;
constexpr float BACK_HOVERING_AMPLITUDE = 0.2f;
constexpr float MUSIC_FADE_DURATION = 0.3f;
// The invitation pulses between these opacities once it has faded in.
constexpr uint8_t START_LABEL_OPACITY = 160;
constexpr uint8_t START_LABEL_DIM_OPACITY = 80;

// The landscape from back to front; the element layers stand on the front layer.
struct LayerEntry {
    const char* name;
    bool onFrontLayer;
};
// The order matters beyond drawing: createAndPlaceBackground hangs the element layers on bg_front,
// so bg_front has to come before them.
constexpr LayerEntry LAYERS[] = {
    {"bg_back", false},        {"bg_mid", false},        {"bg_front", false},
    {"bg_element_back", true}, {"bg_element_mid", true}, {"bg_element_front", true},
};

// How strongly a nearer layer swings against the back layer.
float parallaxFactor(const std::string& name) {
    if (name == "bg_mid") return 3.0f;
    if (name == "bg_front") return 6.0f;
    return 0.0f;
}

// The element layers bob up or down by dy (in U) and back, t seconds each way; dy 0 for the others.
struct Bobbing {
    float dy;
    float duration;
};
Bobbing bobbing(const std::string& name) {
    // The sign of dy sets the first direction, so bg_element_mid starts downwards while the other
    // two start upwards, and the unequal durations keep the three from moving in step.
    if (name == "bg_element_back") return {1.0f, 2.0f};
    if (name == "bg_element_mid") return {-0.7f, 3.2f};
    if (name == "bg_element_front") return {0.2f, 2.4f};
    return {0.0f, 0.0f};
}

float unitRandom() {
    // lrand48 yields 0 to 2^31 - 1, which the factor 2^-31 maps onto 0 to 1. The largest values
    // round up in the conversion to float, so exactly 1 can occur.
    return static_cast<float>(lrand48()) * 0x1p-31f;
}

vorn::Text* createLabel(const std::string& localeKey, float size) {
    vorn::Text* label = vorn::Text::create(PlatformBridge::getLocaleString(localeKey), FONT, size,
                                           engine::Color3B::WHITE, 0.0f);
    label->setOutline(1, OUTLINE_COLOR, 255);
    return label;
}

FiniteTimeAction* sineInOutScaleTo(float duration, float scale) {
    return EaseSineInOut::create(engine::ScaleTo::create(duration, scale));
}

FiniteTimeAction* sineInOutRotateTo(float duration, float degrees) {
    return EaseSineInOut::create(engine::RotateTo::create(duration, degrees));
}

// The file name alone does not count: a sound marked as music with the running music id must also
// be in the list of running sounds. Otherwise onEnter starts the music anew.
bool isMenuMusicRunning() {
    if (SoundEngine::getRunningMusicFile() != MENU_MUSIC) return false;
    const auto& sounds = SoundEngine::getRunningSounds();
    return std::any_of(sounds.begin(), sounds.end(), [](const SoundEngine::SoundData& sound) {
        return sound.isMusic && sound.id == SoundEngine::getRunningMusicId();
    });
}

}  // namespace

// Static, so the addresses outlast a single scene. The links read them when pressed, not when
// built, so a change also reaches a menu that is already on screen.
MenuLinkAddresses MenuScene::_linkAddresses;

// A constructor cannot report failure, so the building is left to _init. A scene that fails there
// is deleted at once and the caller gets null.
MenuScene* MenuScene::create() {
    auto* scene = new MenuScene();
    if (scene->_init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Node* MenuScene::createAndPlaceBackground() {
    const int halfWidth = SCREEN_WIDTH / 2;
    const int halfHeight = SCREEN_HEIGHT / 2;
    const float unit = static_cast<float>(U);
    Node* root = Node::create();
    Node* front = nullptr;
    for (const LayerEntry& entry : LAYERS) {
        engine::Sprite* layer = engine::Sprite::createWithSpriteFrameName(std::string("intro/") + entry.name);
        if (!layer) continue;  // the cache has logged the missing frame
        layer->setName(entry.name);
        if (entry.onFrontLayer) {
            // Without bg_front there is nothing to stand on, so the element layers are left out as
            // well.
            if (!front) continue;
            front->addChild(layer);
            const float worldHeight = vorn::getNodeWorldHeight(layer);
            // The target is given in screen coordinates, with the layer's lower edge one unit
            // below the screen, and then converted into the space of bg_front. This needs the
            // position and scale of bg_front to be final, and the height to be measured after
            // addChild, when the parent's scale counts too.
            layer->setPosition(
                front->convertToNodeSpace(Vec2(static_cast<float>(halfWidth), worldHeight / 2.0f - unit)));
            continue;
        }
        const float contentWidth = layer->getContentSize().width;
        if (contentWidth > 0.0f) {
            // Four units more than the screen leave two spare on either side of a centred layer,
            // as room for the sideways motion.
            layer->setScale((static_cast<float>(SCREEN_WIDTH) + 4.0f * unit) / contentWidth);
        }
        root->addChild(layer);
        const float worldHeight = vorn::getNodeWorldHeight(layer);
        if (std::string(entry.name) == "bg_front") {
            layer->setPosition(static_cast<float>(halfWidth), worldHeight / 2.0f - unit);
            front = layer;
        } else {
            // Three tenths of the surplus height raise the layer above the centre. If it is 200
            // taller than the screen it moves up by 60, so 40 hang out below and 160 above.
            layer->setPosition(
                static_cast<float>(halfWidth),
                static_cast<float>(halfHeight) + 0.3f * (worldHeight - static_cast<float>(SCREEN_HEIGHT)));
        }
    }
    return root;
}

bool MenuScene::_init() {
    if (!Scene::init()) return false;
    Node* background = createAndPlaceBackground();
    background->setName(BACKGROUND_NAME);
    addChild(background);
    // The walk covers all descendants, because the element layers are children of bg_front and not
    // of the root. Nodes that are not sprites, should there be any, are passed over.
    vorn::traverseNodeDescendants(
        background,
        [this](Node* node) {
            if (auto* layer = dynamic_cast<engine::Sprite*>(node)) {
                // Registered before its motion starts: the parallax of bg_mid and bg_front looks
                // up bg_back in this map and leaves a layer still if it is not there yet.
                _layers[layer->getName()] = layer;
                _startLayerMotion(layer);
            }
        },
        false, true);
    _addLogo();
    _addStartLabel();
    _addLinks();
    _addCornerButtons();
    return true;
}

void MenuScene::_startLayerMotion(engine::Sprite* layer) {
    const std::string& name = layer->getName();
    if (name == "bg_back") {
        ActionUtil::runBackgroundHoveringAnimation(layer, BACK_HOVERING_AMPLITUDE);
        return;
    }
    if (const float factor = parallaxFactor(name); factor != 0.0f) {
        const auto back = _layers.find("bg_back");
        if (back == _layers.end()) return;
        engine::Sprite* backLayer = back->second;
        const Vec2 start = layer->getPosition();
        const Vec2 backStart = backLayer->getPosition();
        // The position is worked out afresh from both starting points instead of adding up steps,
        // so no error builds up. With factor 3, a back layer that has moved 2 to the right puts
        // this layer 6 to the left of its start.
        layer->schedule(
            [layer, backLayer, start, backStart, factor](float) {
                layer->setPosition(start - (backLayer->getPosition() - backStart) * factor);
            },
            UPDATE_POSITION_KEY);
        return;
    }
    // The element layers need no parallax of their own, since they swing along with their parent
    // bg_front. Their bobbing is in the parent's space, so its scale also applies to the distance
    // seen on screen.
    const Bobbing bob = bobbing(name);
    if (bob.duration <= 0.0f) return;
    const Vec2 rest = layer->getPosition();
    const Vec2 raised(rest.x, rest.y + bob.dy * static_cast<float>(U));
    // Each round ends at the rest position, where the next one begins, so the repeat shows no
    // jump.
    layer->runAction(engine::RepeatForever::create(
        engine::Sequence::create(EaseSineInOut::create(engine::MoveTo::create(bob.duration, raised)),
                                 EaseSineInOut::create(engine::MoveTo::create(bob.duration, rest)))));
}

void MenuScene::_addLogo() {
    engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("ui/logo");
    // _logoHolder stays null in this case, which is why onEnteringTransition tests it.
    if (!logo) return;
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    const engine::Size& size = logo->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f) {
        // The smaller factor keeps the logo within both limits. On a screen of 1000 by 600, a logo
        // of 500 by 420 would allow 0.85 by width but 0.5 by height, so it gets 0.5.
        logo->setScale(std::min(0.425f * width / size.width, 0.35f * height / size.height));
    }
    // Two nested nodes keep the animations apart: the entrance scales, turns and fades the holder,
    // while the wobble and rotation bound below work on the inner node. On a single node they
    // would overwrite each other's scale and angle. Cascading opacity on both carries the holder's
    // fade down to the sprite.
    _logoHolder = Node::create();
    _logoHolder->setName(LOGO_NAME);
    _logoHolder->setCascadeOpacityEnabled(true);
    vorn::TweenNode* tween = vorn::TweenNode::create();
    tween->setCascadeOpacityEnabled(true);
    tween->addChild(logo);
    _logoHolder->addChild(tween);
    // Measured from the logo's centre, this leaves a tenth of its width free at the left and a
    // fifth of its height at the top.
    _logoHolder->setPosition(0.6f * vorn::getNodeWorldWidth(logo),
                             height - 0.7f * vorn::getNodeWorldHeight(logo));
    addChild(_logoHolder);
    ActionUtil::bindWobbleAnimation(tween, 3.36f, 0.965f);
    ActionUtil::bindRotateAnimation(tween, 3.36f, 3.0f);
}

void MenuScene::_addStartLabel() {
    _startLabel = createLabel("menu_tap_to_start", static_cast<float>(UI_U));
    _startLabel->setName(START_LABEL_NAME);
    _startLabel->setPosition(static_cast<float>(SCREEN_WIDTH / 2), static_cast<float>(SCREEN_HEIGHT / 2));
    addChild(_startLabel);
}

void MenuScene::_addLinks() {
    const int count = static_cast<int>(LINK_NAMES.size());
    const int slotWidth = SCREEN_WIDTH / count;
    const float uiUnit = static_cast<float>(UI_U);
    for (int i = 0; i < count; ++i) {
        // This one name serves as node name, key in _links, tail of the locale key ("legal" gives
        // "menu_legal") and argument of forLink. A name that forLink does not know gets an empty
        // address.
        const std::string name = LINK_NAMES[static_cast<size_t>(i)];
        Node* content = Node::create();
        content->setCascadeOpacityEnabled(true);
        content->setContentSize(engine::Size(static_cast<float>(slotWidth), 2.0f * uiUnit));
        vorn::Text* label = createLabel("menu_" + name, 0.7f * uiUnit);
        const float labelWidth = label->getContentSize().width;
        if (labelWidth > 0.0f) {
            // A label may fill 90 percent of its slot and is never enlarged. In a slot of 300, a
            // label 360 wide is scaled by 270 / 360 = 0.75.
            label->setScale(std::min(1.0f, 0.9f * static_cast<float>(SCREEN_WIDTH) / count / labelWidth));
        }
        content->addChild(label);

        vorn::Button* link = vorn::Button::create(
            [name] {
                // The links are buttons with their own touch handling, so the check in
                // _onTouchBegan does not cover them and is made here as well.
                if (vorn::Storage::isCorrupted()) return;
                PlatformBridge::openUrl(_linkAddresses.forLink(name));
            },
            content, vorn::Button::createEmptyPressBehaviour(), TOUCH_PRIORITY);
        link->setName(name);
        link->setTouchZone(-0.5f, 0.5f, -0.5f, 1.5f);
        link->setCascadeOpacityEnabled(true);
        link->registerOnHoverAndOnUnhover([link] { link->setOpacity(LINK_HOVER_OPACITY); },
                                          [link] { link->setOpacity(LINK_OPACITY); });
        const engine::Size& size = link->getContentSize();
        // Multiplying before dividing keeps the rounding from adding up over the slots. On a
        // screen 1100 wide the third one starts at 2 * 1100 / 3 = 733, where twice the rounded
        // slot width of 366 would give 732.
        link->setPosition(static_cast<float>(i * SCREEN_WIDTH / count) + size.width / 2.0f,
                          size.height / 2.0f);
        addChild(link);
        _links[name] = link;
    }
}

void MenuScene::onEnter() {
    Scene::onEnter();

    _touchListener = SceneInput::addDisabledTouchListener(
        TOUCH_PRIORITY,
        [this](engine::Touch* touch, engine::Event* event) { return _onTouchBegan(touch, event); },
        [this](engine::Touch* touch, engine::Event* event) { _onTouchMoved(touch, event); },
        [this](engine::Touch* touch, engine::Event* event) { _onTouchEnded(touch, event); });
    _keyboardListener = SceneInput::addDisabledKeyboardListener(
        TOUCH_PRIORITY, [this](engine::KeyCode key, engine::Event* event) { _onKeyReleased(key, event); });

    // Both listeners have to exist before this is scheduled, as the callback uses the members
    // without a test.
    scheduleOnce(
        [this](float) {
            _touchListener->setEnabled(true);
            _keyboardListener->setEnabled(true);
        },
        INPUT_DELAY, ENABLE_INPUT_KEY);

    // Music that is already playing, for instance when the menu is rebuilt after a change of
    // language, goes on without starting over.
    if (!isMenuMusicRunning()) SoundEngine::playSound(MENU_MUSIC, true, true, false);

    // Checked twice a second for as long as the menu runs. The textures given up are those of the
    // shop, which is not on screen now.
    schedule(
        [](float) {
            if (MemoryHelper::readLowMemoryFlag()) MemoryHelper::unloadSceneTextures("shop");
        },
        LOW_MEMORY_POLL_INTERVAL, LOW_MEMORY_KEY);
}

void MenuScene::onExit() {
    Scene::onExit();
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    // The listeners' callbacks hold this scene's bare pointer, so they must not stay with the
    // dispatcher. onEnter makes new ones every time.
    dispatcher->removeEventListener(_touchListener);
    dispatcher->removeEventListener(_keyboardListener);
}

bool MenuScene::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Only the touch with id 0 is accepted, so further fingers do not start a scene change of
    // their own.
    return touch->getId() == 0 && !vorn::Storage::isCorrupted();
}

void MenuScene::_onTouchMoved(engine::Touch*, engine::Event*) {}

void MenuScene::_onTouchEnded(engine::Touch*, engine::Event*) {
    // Decided once, before the change begins, so that the choice of scene and the fading of the
    // music below rest on the same answer. On the way to the shop the music is left playing.
    const bool newPlayer = Player::getInstance()->getMaxLevel() == 1;
    Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, newPlayer ? "battle" : "shop");
    // Only when the transition really started: a refused one leaves the player on the menu.
    if (newPlayer && Util::isReplacingScene()) {
        SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 0.0f, MUSIC_FADE_DURATION, true);
    }
}

void MenuScene::_onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::KEY_BACK) _quit();
}

void MenuScene::_quit() {
    // A desktop's host asks first and ends the game itself; a phone's game ends at once.
    if (!PlatformBridge::confirmQuit()) engine::Director::getInstance()->end();
}

void MenuScene::_addCornerButtons() {
    std::vector<menu_corner::Entry> entries;
    if (PlatformBridge::offersQuit()) entries.push_back({QUIT_BUTTON_NAME, "menu_quit", [this] { _quit(); }});
    // The lambda reads _settingsPopup only when pressed, so the entry can be listed before the
    // popup exists. Being second, settings sits to the left of quit, or in the corner itself when
    // the host offers no quit.
    entries.push_back({SETTINGS_BUTTON_NAME, "menu_settings", [this] { _settingsPopup->display(); }});
    _settingsPopup = SettingsPopup::create([this] {
        // Built again, the title speaks the new language.
        Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, "menu");
    });
    addChild(_settingsPopup, SettingsPopup::Z_ORDER);
    _cornerButtons = menu_corner::addButtons(this, entries, TOUCH_PRIORITY);
}

void MenuScene::onEnteringTransition() {
    if (_logoHolder) {
        _logoHolder->setScale(0.5f);
        _logoHolder->setOpacity(0);
        const float u0 = unitRandom();
        const float u1 = unitRandom();
        const float u2 = unitRandom();
        // The first swing is 1 to 6 degrees to a random side, the second 1 to 6 degrees to the
        // opposite one. With u0 = 0.7, u1 = 0.4 and u2 = 0.6 they are +3 and -4.
        const float first = (u0 > 0.5f ? 1.0f : -1.0f) * (1.0f + 5.0f * u1);
        const float second = (first > 0.0f ? -1.0f : 1.0f) * (1.0f + 5.0f * u2);
        // The three parts run side by side. The scale steps and the rotation steps each add up to
        // 6.3 seconds, so both settle together, at scale 1 and angle 0, while the fade is over
        // after half a second.
        _logoHolder->runAction(engine::Spawn::create(
            engine::FadeTo::create(0.5f, 255),
            engine::Sequence::create(EaseSineOut::create(engine::ScaleTo::create(0.6f, 1.15f)),
                                     sineInOutScaleTo(0.7f, 0.925f), sineInOutScaleTo(0.8f, 1.025f),
                                     sineInOutScaleTo(0.8f, 0.975f), sineInOutScaleTo(1.0f, 1.015f),
                                     sineInOutScaleTo(1.2f, 0.985f), sineInOutScaleTo(1.2f, 1.0f)),
            engine::Sequence::create(sineInOutRotateTo(2.1f, first), sineInOutRotateTo(1.8f, second),
                                     sineInOutRotateTo(2.4f, 0.0f))));
    }

    vorn::Text* label = _startLabel;
    label->setOpacity(0);
    // An endless repeat has no duration and cannot be a step of a sequence. The sequence below
    // therefore calls this at its end, after 1.5 seconds, to start the pulse as a separate action.
    auto pulse = [label] {
        label->runAction(engine::RepeatForever::create(engine::Sequence::create(
            EaseSineInOut::create(engine::FadeTo::create(0.75f, START_LABEL_DIM_OPACITY)),
            EaseSineInOut::create(engine::FadeTo::create(0.75f, START_LABEL_OPACITY)))));
    };
    label->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f),
                                 EaseSineOut::create(engine::FadeTo::create(1.0f, START_LABEL_OPACITY)),
                                 engine::CallFunc::create(pulse)));

    // The map runs in name order, which is left to right on screen, so the links appear one after
    // another, starting at 0.7, 0.9 and 1.1 seconds.
    int k = 0;
    for (const auto& [name, link] : _links) {
        ++k;
        link->setOpacity(0);
        link->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f + 0.2f * static_cast<float>(k)),
                                     engine::FadeTo::create(1.0f, LINK_OPACITY)));
    }
    for (vorn::Button* button : _cornerButtons) {
        button->setOpacity(0);
        button->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeTo::create(1.0f, 255)));
    }
}

void MenuScene::onLeavingTransition() {
    // The pulse never ends by itself and would work against the fade, so it is stopped first. The
    // same goes for the links and corner buttons, whose entrance may still be running because
    // input opens after 0.3 seconds.
    _startLabel->stopAllActions();
    _startLabel->runAction(engine::FadeTo::create(0.3f, 0));
    int k = 0;
    for (const auto& [name, link] : _links) {
        // The delays are 0.1, 0.2 and 0.3 seconds, so the last link is gone after 0.6 seconds. The
        // logo and the landscape get no action here.
        ++k;
        link->stopAllActions();
        link->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(k)),
                                                 engine::FadeTo::create(0.3f, 0)));
    }
    for (vorn::Button* button : _cornerButtons) {
        button->stopAllActions();
        button->runAction(engine::FadeTo::create(0.3f, 0));
    }
}
