// BattlePausePopup: the pause popup with its resume and exit buttons and the sound and music switches.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "scenes/battle/BattlePopup.h"

namespace vorn {
class Button;
}  // namespace vorn

// A paused battle offers the way back, the way out, and the two mute switches; the switches
// mute through the sound engine (which remembers them across starts) and show a crossed icon
// while muted. The buttons stay locked until the popup has come in.
class BattlePausePopup : public BattlePopup {
public:
    static constexpr std::array<const char*, 4> BUTTON_NAMES{"resume", "exit", "sound", "music"};
    // Held by the popup's buttons while it is not shown (and by the scene's while it is).
    static constexpr int LOCK_ID = 2;
    // The crossed icon on the sound and music buttons, and its fade.
    static constexpr int MUTE_ICON_TAG = 3;
    static constexpr int MUTE_ICON_ACTION_TAG = 10;
    // Seconds after the show starts before the buttons answer.
    static constexpr float BUTTON_DELAY = 0.25f;

    static BattlePausePopup* create(std::function<void()> onResume, std::function<void()> onExit);

    // One of BUTTON_NAMES.
    vorn::Button* getButton(const std::string& name) const;
    // The crossed icon of "sound" or "music".
    engine::Node* getMuteIcon(const std::string& name) const;

    void show();
    // Locks the buttons at once; then runs when the popup has gone.
    void hide(std::function<void()> then);
    void lockButtons();

private:
    BattlePausePopup() = default;
    bool _init(std::function<void()> onResume, std::function<void()> onExit);
    vorn::Button* _addButton(const std::string& name, float pressScale, float x, float y,
                             std::function<void()> action);
    void _toggleMute(bool music);

    std::array<vorn::Button*, 4> _buttons{};
};
