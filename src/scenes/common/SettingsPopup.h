// SettingsPopup: music and sound volumes, fullscreen and language, from the title and the shop.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"
#include "scenes/common/GameSettings.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
}  // namespace engine
namespace vorn {
class Button;
class Text;
}  // namespace vorn

// A plate over a dimmed scene: every change takes effect at once and is kept (GameSettings), the
// back key or OK closes it. While it is up its listeners come first and swallow what the scene
// below would get. A new language reloads the locale table and hands over to the scene, which
// builds itself again to speak it.
class SettingsPopup : public engine::Node {
public:
    static constexpr int Z_ORDER = 50;
    // Before every scene's listeners and buttons.
    static constexpr int PRIORITY = -20;
    static constexpr const char* NAME = "settings";

    static SettingsPopup* create(std::function<void()> onLanguageChanged);

    void display();
    void hide();
    bool isShown() const { return _shown; }
    const GameSettings& getSettings() const { return _settings; }

    void onEnter() override;
    void onExit() override;

private:
    bool _init(std::function<void()> onLanguageChanged);
    // One row: its caption at the left, its controls (built by the caller) at the right.
    void _addRow(const std::string& captionKey, int row, Node* controls);
    Node* _volumeControls(const std::string& name, float GameSettings::*volume);
    vorn::Button* _pill(const std::string& name, const std::string& text, float width,
                        std::function<void()> action);
    void _changeVolume(float GameSettings::*volume, float step);
    void _nextLanguage();
    void _refresh();

    GameSettings _settings;
    std::function<void()> _onLanguageChanged;
    bool _shown = false;
    vorn::Text* _musicValue = nullptr;
    vorn::Text* _soundValue = nullptr;
    vorn::Text* _fullscreenLabel = nullptr;
    vorn::Text* _languageLabel = nullptr;
    engine::Size _plateSize;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
};
