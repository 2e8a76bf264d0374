// HintPopup: the popup that introduces a new monster kind with a looping demonstration of its ability.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"

namespace engine {
class EventListenerKeyboard;
class Sprite;
}  // namespace engine

namespace vorn {
class Button;
class Text;
}  // namespace vorn

// The kind of hint; the new-monster hint is the only one the game shows. A popup for any other
// value has only its OK button.
enum class Hint { NEW_MONSTER = 0 };

// When a level brings a monster kind the player has never met, the battle stops and this popup
// shows an ice element meeting the newcomer over and over, so the player sees the special
// behaviour before it matters, next to a short description. While it is shown every other button
// of the scene holds LOCK_ID; the OK button or the back key close it, and the caller's callback
// runs once the popup has gone, just before it removes itself from the scene.
class HintPopup : public engine::Node {
public:
    // Held by every button of the scene (the popup's own aside) while the popup is shown.
    static constexpr int LOCK_ID = 4;
    // Node name that scripted runs tap.
    static constexpr const char* OK_BUTTON_NAME = "hint_ok";
    // The popup's own OK button while it is appearing and once it is closing.
    static constexpr int OWN_BUTTON_LOCK_ID = -1;
    static constexpr int KEYBOARD_PRIORITY = 1;
    static constexpr int BUTTON_TOUCH_PRIORITY = 1;
    // Action tag of the show and close animation on the popup; no demo sound starts while it runs.
    static constexpr int SHOW_ACTION_TAG = 0;
    // Tags of the demo's two actors and of their looping animations.
    static constexpr int MONSTER_TAG = 0;
    static constexpr int ICE_TAG = 1;
    static constexpr int MONSTER_ANIMATION_ACTION_TAG = 1;
    static constexpr int ICE_IDLE_ACTION_TAG = 2;
    // Seconds the OK button waits before it accepts a tap.
    static constexpr float BUTTON_DELAY = 0.25f;
    // Demo sounds play at half volume and fade out over this long.
    static constexpr float DEMO_SOUND_VOLUME = 0.5f;
    static constexpr float SOUND_FADE_DURATION = 0.5f;
    // The ability text keeps this many interface units from the OK button, and within this
    // share of the popup's width; the popup's frame takes this share of its height at the bottom.
    static constexpr float ABILITY_GAP = 0.25f;
    static constexpr float MAX_TEXT_WIDTH = 0.9f;
    static constexpr float FRAME_FRACTION = 0.06f;

    // Builds the popup, locks the running scene's buttons, adds the popup to that scene at the
    // z-order and shows it; null (logged) without a running scene. onClose runs once, after the
    // closing animation and after the scene's buttons were unlocked again.
    static HintPopup* createAndDisplay(Hint hint, const std::string& monsterName, int zOrder,
                                       std::function<void()> onClose);

    // Locks the own button, hides the popup, then calls back and removes it; later calls do nothing.
    void close();
    bool isClosing() const { return _closing; }

    vorn::Button* getOkButton() const { return _okButton; }
    // The caption above the ability text and the ability text; null for hints other than the new monster.
    vorn::Text* getAbilityLabel() const { return _abilityLabel; }
    vorn::Text* getAbilityText() const { return _abilityText; }
    // Rebuilt at every cycle of the demonstration; none for hints other than the new monster.
    engine::Node* getDemoNode() const { return _demoNode; }
    // The kind's walk takes this long in the demo; a cycle lasts it plus 2.5 s (1.7 s for "bomb").
    static float getDemoWalkDuration(const std::string& monsterName);
    // The looping sound of the running demo, -1 when none.
    static int getLoopedSoundId() { return _loopedSoundId; }

    void onExit() override;

private:
    HintPopup() = default;

    bool _init(Hint hint, const std::string& monsterName, std::function<void()> onClose);
    void _addBackdrop();
    void _addOkButton();
    void _addTexts();
    void _layOutAbility(const vorn::Text* label, vorn::Text* ability);

    // HintPopupDemo.cpp: one cycle of the demonstration, rebuilt by the demo node for ever.
    void _startDemo();
    void _buildDemo();
    engine::Sprite* _addIce();
    engine::Sprite* _addMonster(float scale);
    void _runKindBehaviour(engine::Sprite* ice, engine::Sprite* monster);
    void _walk(engine::Sprite* monster, float delay, std::function<void()> onArrival);
    void _attackForever(engine::Sprite* monster, const std::string& kind);
    void _shootIce(engine::Sprite* ice, bool venom);
    void _addVenom(engine::Sprite* ice);
    void _fireSpike(engine::Sprite* monster);
    void _splitAtom(engine::Sprite* monster);
    void _addSukkubusAura(engine::Sprite* monster);
    void _explodeBomb(engine::Sprite* ice, engine::Sprite* monster);
    // Starts a demo sound unless the popup is appearing or closing; a looping one is remembered.
    void _playDemoSound(const std::string& name, bool loop);
    static void _fadeOutLoopedSound();

    static int _loopedSoundId;

    std::string _monsterName;
    std::function<void()> _onClose;
    bool _closing = false;
    float _width = 0.0f;
    float _height = 0.0f;
    float _walkDuration = 0.0f;
    vorn::Button* _okButton = nullptr;
    vorn::Text* _abilityLabel = nullptr;
    vorn::Text* _abilityText = nullptr;
    engine::Node* _demoNode = nullptr;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
};
