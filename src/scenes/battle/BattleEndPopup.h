// BattleEndPopup: the summary of a finished battle, revealed row by row with counting values.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleOutcome.h"
#include "engine/base/RefPtr.h"
#include "scenes/battle/BattlePopup.h"

namespace engine {
class Action;
}  // namespace engine

namespace vorn {
class Button;
class Text;
}  // namespace vorn

class Battle;

// What the end popup shows of a battle.
struct BattleEndSummary {
    struct ElementOutcome {
        std::string name;
        int health = 0;
        int baseHealth = 0;
        bool destroyed = false;
    };

    // ConnectionLost: two-player, the connection or the peer went away ("aborted").
    BattleOutcome outcome = BattleOutcome::Won;
    // Two-player titles name no level: both players started at the same one.
    bool twoPlayer = false;
    int level = 1;
    int kills = 0;
    std::array<ElementOutcome, 4> elements;
    int coins = 0;
    int gems = 0;

    static BattleEndSummary fromBattle(const Battle& battle, bool twoPlayer, int level);
};

// The player learns here whether the battle was won, how many monsters fell, how each element
// fared and what it earned. The rows fade in one after another and their numbers count up; a tap
// (skipAnimations) shows every final value at once. Built empty and hidden; display fills it once.
class BattleEndPopup : public BattlePopup {
public:
    // Held by the OK button until the popup has come in (the scene holds it on its own buttons).
    static constexpr int LOCK_ID = 1;
    // The percentage texts, which count with a "%".
    static constexpr int PERCENT_TEXT_TAG = 1;
    static constexpr const char* OK_BUTTON_NAME = "ok";
    static const engine::Color3B GOOD_COLOR;
    static const engine::Color3B BAD_COLOR;

    static BattleEndPopup* create();

    // Fills the popup, shows it and plays the result sound; onOk is the OK button's action.
    void display(const BattleEndSummary& summary, std::function<void()> onOk);
    bool isDisplayed() const { return _displayed; }
    // Every reveal action jumps to its end, and the result sound fades out.
    void skipAnimations();
    void runHideAnimation();
    vorn::Button* getOkButton() const { return _okButton; }
    // From red at no health to green at full health, channel by channel.
    static engine::Color3B healthColor(int health, int baseHealth);
    // Rounded up, so that a last bit of health never reads as 0 %.
    static int healthPercent(int health, int baseHealth);

private:
    // A node that fades and pops in during the reveal, with the text that counts in it (if any).
    struct Row {
        engine::Node* node = nullptr;
        vorn::Text* counter = nullptr;
        int target = 0;
    };

    BattleEndPopup() = default;
    bool _init();
    void _addTitle(const BattleEndSummary& summary);
    void _addKills(int kills);
    void _addElements(const BattleEndSummary& summary);
    void _addRewards(const BattleEndSummary& summary);
    void _addOkButton(std::function<void()> onOk);
    void _reveal();
    vorn::Text* _addText(engine::Node* parent, const std::string& name, const std::string& text, float size);
    engine::Node* _addCounter(const std::string& name, const std::string& text, const engine::Color3B& color,
                              const engine::Vec2& position, int target);
    void _keep(engine::Action* action);

    bool _displayed = false;
    std::vector<Row> _rows;
    std::vector<engine::RefPtr<engine::Action>> _animations;
    vorn::Button* _okButton = nullptr;
    int _resultSoundId = -1;
};
