// BattleHud: the battle's head-up display, its refresh from the model, its messages and slides.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "engine/base/Color.h"

namespace engine {
class FiniteTimeAction;
class Node;
class Sprite;
}  // namespace engine

namespace vorn {
class Button;
class Text;
class TweenNode;
}  // namespace vorn

class Battle;
class BattleScene;

// The scene's top bar (level, pause, progress, coins, gems), bottom bar (spells, mana) and the
// element-shot cooldown display, kept apart from the battlefield so that the scene itself only
// deals with the battle and the input. Every displayed model value has a snapshot; the HUD starts
// an animation only when the value moved away from it, with fixed tags so that a new animation
// replaces the running one. Its nodes are children of the scene and run on the engine's own action
// manager, so they keep moving while the battle is paused.
class BattleHud {
public:
    // Node name that scripted runs tap.
    static constexpr const char* PAUSE_BUTTON_NAME = "pause";
    static constexpr const char* FAST_FORWARD_BUTTON_NAME = "fastForward";
    static constexpr engine::Color3B FAST_FORWARD_ON_COLOR{255, 240, 120};
    static constexpr engine::Color3B FAST_FORWARD_PLATE_COLOR{120, 220, 110};
    // Action tags on HUD nodes.
    static constexpr int TAG_COOLDOWN_READY = 0;
    static constexpr int TAG_COOLDOWN_SHAKE = 1;
    static constexpr int TAG_SPELL_READY = 3;
    static constexpr int TAG_SPELL_AFFORDABLE = 4;
    static constexpr int TAG_SPELL_SHAKE = 5;
    static constexpr int TAG_MANA_CHANGE = 6;
    static constexpr int TAG_MANA_SHAKE = 7;
    static constexpr int TAG_COUNT = 8;
    static constexpr int NUM_SPELLS = 3;
    // Seconds between two achievement toasts of the same frame.
    static constexpr float TOAST_SPACING = 3.0f;

    // One spell button and the nodes its animations address.
    struct SpellButton {
        vorn::Button* button = nullptr;
        engine::Node* pulse = nullptr;
        engine::Node* scale = nullptr;
        engine::Node* back = nullptr;
        engine::Node* overlay = nullptr;
        engine::Sprite* ring = nullptr;
        engine::Sprite* glow = nullptr;
        engine::Sprite* icon = nullptr;
    };

    explicit BattleHud(BattleScene* scene);

    // Top bar, bottom bar and cooldown display, added to the scene.
    // The fast-forward button (beside pause) is built for a one-player battle only.
    void build(int level, bool multiplayer, std::function<void()> onPause, std::function<void()> onMana,
               std::function<void()> onFastForward);
    // Shows whether the battle runs at double speed.
    void setFastForward(bool on);
    // Snapshots of the model values as the HUD shows them at the start.
    void takeSnapshots(const Battle& battle);

    void setLevel(int level);
    // Follows the model: progress, cooldown, spells, mana, coins and gems.
    void refresh(const Battle& battle);
    // One toast per achievement step reached since the last call; toasts of one frame queue up.
    void showNewAchievements();
    void countDownToastDelay(float dt);
    // The darkening flash and the bouncing warning text on the battlefield's message layer.
    void showBossWarning();

    // The "not possible" shake, optionally blinking, scaled to the width of the shaken node.
    static engine::FiniteTimeAction* createDisabledAnimation(float width, bool blink);
    void shakeSpellButton(int index);
    void shakeManaHolder(bool blink);
    void shakeCooldown(bool blink);

    void onEnteringTransition();
    void onLeavingTransition();
    // Two-player: the opponent's badge slides with the top bar.
    void setOpponentBadge(engine::Node* badge) { _opponentBadge = badge; }

    vorn::Text* getLevelText() const { return _levelText; }
    vorn::Button* getPauseButton() const { return _pauseButton; }
    // Null in a two-player battle.
    vorn::Button* getFastForwardButton() const { return _fastForwardButton; }
    engine::Node* getLevelProgressHolder() const { return _levelProgressHolder; }
    engine::Sprite* getProgressIcon() const { return _progressIcon; }
    int getProgressStartX() const { return _progressStartX; }
    int getProgressEndX() const { return _progressEndX; }
    engine::Node* getCoinsBox() const { return _coinsBox; }
    vorn::Text* getCoinsText() const { return _coinsText; }
    engine::Node* getGemsBox() const { return _gemsBox; }
    vorn::Text* getGemsText() const { return _gemsText; }
    const SpellButton& getSpellButton(int index) const { return _spells[index]; }
    vorn::Button* getManaButton() const { return _manaButton; }
    engine::Node* getManaHolder() const { return _manaHolder; }
    engine::Sprite* getManaFill() const { return _manaFill; }
    vorn::Text* getManaText() const { return _manaText; }
    engine::Node* getCooldownHolder() const { return _cooldownHolder; }
    engine::Sprite* getCooldownBack() const { return _cooldownBack; }
    engine::Sprite* getCooldownFill() const { return _cooldownFill; }
    engine::Sprite* getCooldownGlow() const { return _cooldownGlow; }
    float getToastDelay() const { return _toastDelay; }

private:
    float _topBarY() const;
    void _buildLevelBox(int level);
    void _buildFastForwardButton(std::function<void()> onFastForward);
    void _buildPauseButton(std::function<void()> onPause);
    engine::Node* _buildCurrencyBox(const std::string& frame, int value, vorn::Text*& text);
    void _buildLevelProgress();
    void _buildSpellButton(int index);
    void _buildManaButton(std::function<void()> onMana);
    void _buildCooldownDisplay();
    // Where the coloured part of the cooldown fill starts in its picture, in content units.
    static float _fillColourStart(const engine::Sprite* fill);

    void _refreshProgress(const Battle& battle);
    void _refreshCooldown(const Battle& battle);
    void _refreshSpells(const Battle& battle);
    void _refreshMana(const Battle& battle);
    void _refreshCurrency(int value, int& snapshot, vorn::Text* text, engine::Node* box, bool coins);
    void _showAchievementToast(const std::string& key);

    BattleScene* _scene;
    float _size = 0.0f;
    float _left = 0.0f;
    float _right = 0.0f;
    float _bottom = 0.0f;

    engine::Node* _levelBox = nullptr;
    vorn::Text* _levelText = nullptr;
    vorn::Button* _pauseButton = nullptr;
    vorn::Button* _fastForwardButton = nullptr;
    vorn::Text* _fastForwardLabel = nullptr;
    engine::Sprite* _fastForwardPlate = nullptr;
    engine::Node* _levelProgressHolder = nullptr;
    engine::Node* _opponentBadge = nullptr;
    engine::Sprite* _progressIcon = nullptr;
    int _progressStartX = 0;
    int _progressEndX = 0;
    engine::Node* _coinsBox = nullptr;
    vorn::Text* _coinsText = nullptr;
    engine::Node* _gemsBox = nullptr;
    vorn::Text* _gemsText = nullptr;
    std::array<SpellButton, NUM_SPELLS> _spells{};
    vorn::Button* _manaButton = nullptr;
    engine::Node* _manaHolder = nullptr;
    engine::Sprite* _manaFill = nullptr;
    vorn::Text* _manaText = nullptr;
    engine::Node* _cooldownHolder = nullptr;
    engine::Sprite* _cooldownBack = nullptr;
    engine::Sprite* _cooldownFill = nullptr;
    engine::Sprite* _cooldownGlow = nullptr;

    float _cooldownSnapshot = 0.0f;
    std::array<float, NUM_SPELLS> _rechargeSnapshots{};
    int _manaSnapshot = 0;
    int _coinsSnapshot = 0;
    int _gemsSnapshot = 0;
    int _numReachedAchievements = 0;
    std::map<std::string, int> _reachedAchievements;
    float _toastDelay = 0.0f;
};
