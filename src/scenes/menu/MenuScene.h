// MenuScene: the title screen with its moving landscape, the logo, the tap invitation and legal links.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Scene.h"
#include "engine/base/RefPtr.h"
#include "scenes/menu/MenuLinkAddresses.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace engine

class SettingsPopup;

namespace vorn {
class Button;
class Text;
}  // namespace vorn

// The first screen after loading and the way back from the shop. A tap anywhere starts the game (a
// new player goes straight into the first battle, everybody else into the shop), the back key quits
// (a desktop's host asks first, and has a quit button in the top right corner), and the row along
// the bottom opens the legal pages. Input waits a moment after entering, so a tap
// meant for the previous screen does not fall through, and is refused while the store is corrupted,
// since then only the recovery flow may go on.
class MenuScene : public engine::Scene {
public:
    // Priority of the scene's touch and keyboard listeners and of the link buttons.
    static constexpr int TOUCH_PRIORITY = 1;
    // Seconds after entering before taps and keys count.
    static constexpr float INPUT_DELAY = 0.3f;
    // The link buttons, in name order, which is also their order along the bottom edge.
    static constexpr std::array<const char*, 3> LINK_NAMES{"general_terms", "legal", "privacy"};
    // Node names, for the transitions and tests.
    static constexpr const char* BACKGROUND_NAME = "background";
    static constexpr const char* LOGO_NAME = "logo";
    static constexpr const char* START_LABEL_NAME = "startLabel";
    static constexpr const char* QUIT_BUTTON_NAME = "quit";
    static constexpr const char* SETTINGS_BUTTON_NAME = "settingsButton";
    // Opacity of a link at rest and while a finger is on it.
    static constexpr int LINK_OPACITY = 160;
    static constexpr int LINK_HOVER_OPACITY = 220;

    static MenuScene* create();
    // The landscape's root with its six layers, without motion (also the transition picture).
    static engine::Node* createAndPlaceBackground();

    // The pages the links open; the defaults are the game's own.
    static void setLinkAddresses(const MenuLinkAddresses& addresses) { _linkAddresses = addresses; }
    static const MenuLinkAddresses& getLinkAddresses() { return _linkAddresses; }

    void onEnter() override;
    void onExit() override;
    // The logo drops in with a swing, the invitation and the links fade in.
    void onEnteringTransition();
    // The invitation and the links fade out while the next scene's background fades in.
    void onLeavingTransition();

    // The six landscape layers by name.
    const std::map<std::string, engine::Sprite*>& getLayers() const { return _layers; }
    engine::Node* getLogoHolder() const { return _logoHolder; }
    vorn::Text* getStartLabel() const { return _startLabel; }
    const std::map<std::string, vorn::Button*>& getLinks() const { return _links; }
    const std::vector<vorn::Button*>& getCornerButtons() const { return _cornerButtons; }
    SettingsPopup* getSettingsPopup() const { return _settingsPopup; }

private:
    MenuScene() = default;

    bool _init();
    void _startLayerMotion(engine::Sprite* layer);
    void _addLogo();
    void _addStartLabel();
    void _addLinks();
    // Settings, and quit where the host offers it, in the top right corner.
    void _addCornerButtons();
    // The back key or the quit button: the host may ask first.
    void _quit();
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    void _onTouchEnded(engine::Touch* touch, engine::Event* event);
    void _onKeyReleased(engine::KeyCode key, engine::Event* event);

    static MenuLinkAddresses _linkAddresses;

    std::map<std::string, engine::Sprite*> _layers;
    engine::Node* _logoHolder = nullptr;
    vorn::Text* _startLabel = nullptr;
    std::map<std::string, vorn::Button*> _links;
    std::vector<vorn::Button*> _cornerButtons;
    SettingsPopup* _settingsPopup = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
};
