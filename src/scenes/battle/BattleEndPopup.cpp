// BattleEndPopup: the summary of a finished battle, revealed row by row with counting values.
#include "scenes/battle/BattleEndPopup.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "engine/ActionInterval.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "platform/PlatformBridge.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::Node;
using engine::Vec2;

namespace {

// Turns a finished battle into a popup that plays once. fromBattle copies the figures out of the
// battle, and display builds the title, rows and OK button from that copy. The row builders append
// to _rows in the order they run, and _reveal then walks that list to give each row its start
// time, so a builder called after _reveal would add a row that stays still. The reveal actions are
// also held in _animations, which lets skipAnimations drive them to their end. The OK button stays
// locked until the popup's own entrance has finished.
constexpr int OK_BUTTON_TOUCH_PRIORITY = 1;
// The reveal: when the first row starts, and how far apart rows and their counters start.
constexpr float FIRST_ROW_DELAY = 0.8f;
// _reveal adds this to the running delay, so a row with a counter also pushes back the row after
// it: 0.28 s to the next row instead of 0.2 s.
constexpr float COUNTER_OFFSET = 0.08f;
constexpr float ROW_SPACING = 0.2f;
// As long as a row's pop in _reveal (0.16 + 0.24 + 0.4 s), so a number started 0.08 s after its
// row settles just after it.
constexpr float COUNT_DURATION = 0.8f;
constexpr float SOUND_FADE_DURATION = 0.5f;

// The target scale is absolute, so a caller whose node rests at a scale other than 1 must multiply
// it in, as _reveal does.
engine::ActionInterval* sineInOutScale(float duration, float scale) {
    return engine::EaseSineInOut::create(engine::ScaleTo::create(duration, scale));
}

}  // namespace

// These two are also the end points healthColor blends between, so a change here shifts the health
// numbers as well as the title and the counters.
const engine::Color3B BattleEndPopup::GOOD_COLOR(26, 187, 91);
const engine::Color3B BattleEndPopup::BAD_COLOR(171, 30, 58);

// Takes values, not references, so the popup does not need the battle afterwards. The index order
// decides where _addElements places each element, and NUM_ELEMENTS must not exceed the four
// entries of the array.
BattleEndSummary BattleEndSummary::fromBattle(const Battle& battle, bool twoPlayer, int level) {
    BattleEndSummary summary;
    summary.outcome = battle.getOutcome();
    summary.twoPlayer = twoPlayer;
    summary.level = level;
    summary.kills = battle.getNumDestroyedMonsters();
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        const Element* element = battle.getElement(i);
        summary.elements[static_cast<size_t>(i)] = {Element::indexToName(i), element->getHealth(),
                                                    element->getBaseHealth(), element->isDestroyed()};
    }
    summary.coins = battle.getNumEarnedCoins();
    summary.gems = battle.getNumEarnedGems();
    return summary;
}

// The popup is handed to the autorelease pool only after _init succeeds; a failed one is in no
// pool yet and is deleted directly. The caller must add the result to a parent or retain it before
// the pool drains.
BattleEndPopup* BattleEndPopup::create() {
    auto* popup = new BattleEndPopup();
    if (popup->_init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool BattleEndPopup::_init() {
    // The smaller limit wins: with a UI unit of 50 and a screen 1000 high, 20 units give 1000 but
    // 90 % of the screen gives 900, so 900 is used.
    return initWithPicture("battle_ui/popup_end", std::min(20.0f * static_cast<float>(UI_U),
                                                           0.9f * static_cast<float>(SCREEN_HEIGHT)));
}

// Health outside 0 to the base is clamped first, and a base of 0 or less counts as no health. Half
// health gives (98, 108, 74), each channel cut down to a whole number.
engine::Color3B BattleEndPopup::healthColor(int health, int baseHealth) {
    const float fraction =
        baseHealth > 0 ? std::clamp(static_cast<float>(health) / static_cast<float>(baseHealth), 0.0f, 1.0f)
                       : 0.0f;
    auto channel = [fraction](uint8_t bad, uint8_t good) {
        return static_cast<uint8_t>(static_cast<float>(bad) + (static_cast<float>(good) - bad) * fraction);
    };
    return engine::Color3B(channel(BAD_COLOR.r, GOOD_COLOR.r), channel(BAD_COLOR.g, GOOD_COLOR.g),
                           channel(BAD_COLOR.b, GOOD_COLOR.b));
}

// 1 of 300 is 0.33 and reads as 1 %. Negative health counts as 0, but there is no upper limit: 330
// of 300 gives 110. The 100.0 keeps the division out of integer arithmetic.
int BattleEndPopup::healthPercent(int health, int baseHealth) {
    if (baseHealth <= 0) return 0;
    return static_cast<int>(std::ceil(100.0 * std::max(health, 0) / baseHealth));
}

void BattleEndPopup::display(const BattleEndSummary& summary, std::function<void()> onOk) {
    // A second call is dropped whole, its onOk included; otherwise the rows and the button would
    // be added twice.
    if (_displayed) return;
    _displayed = true;
    _addTitle(summary);
    _addKills(summary.kills);
    _addElements(summary);
    _addRewards(summary);
    _addOkButton(std::move(onOk));
    _reveal();
    // The popup's entrance is not passed to _keep, so skipAnimations leaves it running and a tap
    // does not unlock the button early.
    vorn::Button* ok = _okButton;
    runShowOrHideAction(engine::Sequence::create(ActionUtil::createPopupShowAnimation(true),
                                                 engine::CallFunc::create([ok] { ok->unlock(LOCK_ID); })));
    // Any outcome but a win, an aborted battle included, plays the losing sound. The id is kept
    // for skipAnimations to fade.
    _resultSoundId = SoundEngine::playSound(
        summary.outcome == BattleOutcome::Won ? "level_win" : "level_lose", false, false, false);
}

vorn::Text* BattleEndPopup::_addText(Node* parent, const std::string& name, const std::string& text,
                                     float size) {
    vorn::Text* label = battle_hud::createOutlinedText(text, size);
    label->setName(name);
    parent->addChild(label);
    return label;
}

void BattleEndPopup::_addTitle(const BattleEndSummary& summary) {
    const engine::Size& size = getContentSize();
    const float unit = 0.06f * size.height;
    Node* title = Node::create();
    title->setName("end_title");
    title->setCascadeOpacityEnabled(true);
    title->setPosition(0.0f, 0.382f * size.height);
    addChild(title);
    vorn::Text* level = _addText(
        title, "end_title_level",
        PlatformBridge::getLocaleString("menu_level") + " " + std::to_string(summary.level), 1.1f * unit);
    // Hidden, not left out: its measured height still sets the size of the outcome text below.
    level->setVisible(!summary.twoPlayer);
    // Whatever is neither won nor lost shares the one "aborted" text and keeps the text's default
    // colour.
    const bool aborted = summary.outcome != BattleOutcome::Won && summary.outcome != BattleOutcome::Lost;
    const std::string word = aborted ? "aborted" : outcomeName(summary.outcome);
    vorn::Text* outcome =
        _addText(title, "end_title_result", " " + PlatformBridge::getLocaleString("game_end_" + word),
                 level->getContentSize().height);
    if (!aborted) outcome->setColor(summary.outcome == BattleOutcome::Won ? GOOD_COLOR : BAD_COLOR);

    const float levelWidth = level->getContentSize().width;
    // The leading space of the outcome counts in its width and forms the gap. With a level 300
    // wide and an outcome 200 wide, the outcome is centred at 150 and the level slides to -100, so
    // they meet at 50 and the pair is centred on the title.
    const float outcomeWidth = outcome->getContentSize().width;
    const float width = levelWidth + outcomeWidth;
    title->setContentSize(engine::Size(width, level->getContentSize().height));
    // The level slides left to make room for the outcome, which pops in where it ends.
    outcome->setPositionX(summary.twoPlayer ? 0.0f : width / 2.0f - outcomeWidth / 2.0f);
    // Set before the action runs, since the outcome would otherwise stand there at full size
    // during the half second of delay.
    outcome->setOpacity(0);
    outcome->setScale(0.5f);
    _keep(outcome->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::Spawn::create(engine::FadeTo::create(0.4f, 255), sineInOutScale(0.4f, 1.25f)),
        sineInOutScale(0.5f, 1.0f))));
    _keep(level->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::EaseCubicActionOut::create(engine::MoveTo::create(
                                             0.7f, Vec2(-width / 2.0f + levelWidth / 2.0f, 0.0f))))));
}

Node* BattleEndPopup::_addCounter(const std::string& name, const std::string& text,
                                  const engine::Color3B& color, const Vec2& position, int target) {
    Node* holder = Node::create();
    holder->setPosition(position);
    addChild(holder);
    vorn::Text* counter = _addText(holder, name, text, 0.06f * getContentSize().height);
    counter->setColor(color);
    // The holder is what the reveal scales and fades, while the text inside counts. _addKills and
    // _addElements reach the new text through _rows.back(), so this must stay the last row added
    // here.
    _rows.push_back({holder, counter, target});
    return holder;
}

void BattleEndPopup::_addKills(int kills) {
    const engine::Size& size = getContentSize();
    const float rowWidth = 0.18f * size.width;
    Node* labelHolder = Node::create();
    addChild(labelHolder);
    vorn::Text* label = _addText(labelHolder, "end_kills_label",
                                 PlatformBridge::getLocaleString("game_end_kills"), 0.06f * size.height);
    // A long label shrinks into its half of the row, and drops a little to stay on the line.
    const float scale = std::min(1.0f, rowWidth / label->getContentSize().width);
    // The scale goes on the holder because _reveal takes the row node's scale as its resting
    // scale. A label 240 wide in a half of 180 gets 0.75.
    labelHolder->setScale(scale);
    labelHolder->setPosition(-0.5f * rowWidth,
                             0.288f * size.height - (1.0f - scale) * 0.075f * label->getContentSize().height);
    _rows.push_back({labelHolder, nullptr, 0});

    Node* value = _addCounter("end_kills", "0", kills == 0 ? BAD_COLOR : GOOD_COLOR,
                              Vec2(0.5f * rowWidth, 0.288f * size.height), kills);
    const float width = _rows.back().counter->getContentSize().width;
    // A text without width would divide by zero, so it keeps scale 1.
    value->setScale(width > 0.0f ? std::min(1.0f, rowWidth / width) : 1.0f);
}

void BattleEndPopup::_addElements(const BattleEndSummary& summary) {
    const engine::Size& size = getContentSize();
    for (size_t i = 0; i < summary.elements.size(); ++i) {
        const BattleEndSummary::ElementOutcome& element = summary.elements[i];
        // Elements fill a grid of two columns and two rows: 0 and 1 on top, 2 and 3 below, even
        // indices on the left. Each percentage stands 0.15 of the width to the right of its
        // picture.
        const Vec2 position((i % 2 == 0 ? -0.235f : 0.05f) * size.width,
                            (i < 2 ? 0.178f : 0.043f) * size.height);
        engine::Sprite* picture = FrameSprite::create("battle_ui/popup_end_element_" + element.name);
        picture->setName("end_element_" + element.name);
        picture->setCascadeOpacityEnabled(true);
        // Tied to the scale of the popup's background, so the pictures keep their proportion to it
        // at any popup size.
        picture->setScale(0.95f * getPicture()->getScale());
        picture->setPosition(position);
        if (element.destroyed) {
            engine::Sprite* cross = FrameSprite::create("battle_ui/popup_end_element_destroyed");
            cross->setName("end_element_destroyed");
            // Children of a sprite are placed from its lower left corner, so this lays the two
            // pictures corner on corner. As a child, the cross fades and pops in with the element.
            cross->setAnchorPoint(Vec2(0.0f, 0.0f));
            cross->setPosition(0.0f, 0.0f);
            picture->addChild(cross);
        }
        addChild(picture);
        _rows.push_back({picture, nullptr, 0});
        _addCounter("end_health_" + element.name, "0%", healthColor(element.health, element.baseHealth),
                    position + Vec2(0.15f * size.width, 0.0f),
                    healthPercent(element.health, element.baseHealth));
        // _reveal reads this tag to append "%" while counting; it has to be set before _reveal
        // runs.
        _rows.back().counter->setTag(PERCENT_TEXT_TAG);
    }
}

void BattleEndPopup::_addRewards(const BattleEndSummary& summary) {
    const engine::Size& size = getContentSize();
    // The heading is not entered in _rows, so it comes in with the popup itself and not during the
    // reveal.
    vorn::Text* reward =
        _addText(this, "end_reward", PlatformBridge::getLocaleString("game_end_reward"), 0.06f * size.height);
    reward->setPosition(0.0f, -0.09f * size.height);
    _addCounter("end_coins", "0", summary.coins == 0 ? BAD_COLOR : GOOD_COLOR,
                Vec2(-0.22f * size.width, -0.182f * size.height), summary.coins);
    _addCounter("end_gems", "0", summary.gems == 0 ? BAD_COLOR : GOOD_COLOR,
                Vec2(0.15f * size.width, -0.182f * size.height), summary.gems);
}

void BattleEndPopup::_addOkButton(std::function<void()> onOk) {
    const engine::Size& size = getContentSize();
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* image = FrameSprite::createScaled("ui/button_large", 0.13f * size.height);
    content->addChild(image);
    content->addChild(battle_hud::createOutlinedText(PlatformBridge::getLocaleString("menu_ok"),
                                                     1.2f * 0.06f * size.height));
    // A node does not take its size from its children, so the content is given that of the plate.
    content->setContentSize(engine::Size(vorn::getNodeWorldWidth(image), vorn::getNodeWorldHeight(image)));
    _okButton = vorn::Button::create(
        [onOk = std::move(onOk)] {
            // Called without a check: an empty onOk would throw std::bad_function_call on the tap.
            onOk();
            SoundEngine::playSound("button", false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(0.1f, 1.075f), OK_BUTTON_TOUCH_PRIORITY);
    _okButton->setName(OK_BUTTON_NAME);
    _okButton->setCascadeOpacityEnabled(true);
    _okButton->setPosition(0.0f, -0.32f * size.height);
    // Pairs with the unlock in display, which must use the same id.
    _okButton->lock(LOCK_ID);
    addChild(_okButton);
}

void BattleEndPopup::_reveal() {
    // The kills label starts at 0.8 s, its number row at 1.0 s counting from 1.08 s, and the first
    // element at 1.28 s. Each element takes 0.48 s, which brings the coins to 3.2 s and the gems
    // to 3.48 s.
    float delay = FIRST_ROW_DELAY;
    for (const Row& row : _rows) {
        // Read before the node is shrunk, since it is the scale to come back to. A row resting at
        // 0.75 starts at 0.375, overshoots to 1.05 and settles at 0.75.
        const float scale = row.node->getScale();
        row.node->setCascadeOpacityEnabled(true);
        row.node->setOpacity(0);
        row.node->setScale(scale / 2.0f);
        _keep(row.node->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::Spawn::create(
                engine::FadeTo::create(0.48f, 255),
                engine::Sequence::create(sineInOutScale(0.16f, 1.4f * scale),
                                         engine::DelayTime::create(0.24f), sineInOutScale(0.4f, scale))))));
        if (row.counter) {
            delay += COUNTER_OFFSET;
            const std::string suffix = row.counter->getTag() == PERCENT_TEXT_TAG ? "%" : "";
            _keep(row.counter->runAction(engine::Sequence::create(
                engine::DelayTime::create(delay),
                ActionUtil::createDigitRunAction(row.counter, row.target, suffix, false, COUNT_DURATION))));
        }
        delay += ROW_SPACING;
    }
}

void BattleEndPopup::_keep(engine::Action* action) {
    // The list holds a reference of its own, so an action that has finished and been dropped by
    // its node can still be asked isDone in skipAnimations.
    _animations.emplace_back(action);
}

void BattleEndPopup::skipAnimations() {
    for (const auto& action : _animations) {
        // Each action is advanced by the time it has left: a row sequence of 1.6 s with 1.0 s
        // elapsed gets one step of 0.6 s. Finished ones are passed over.
        auto* interval = dynamic_cast<engine::ActionInterval*>(action.get());
        if (interval && !interval->isDone()) interval->step(interval->getDuration() - interval->getElapsed());
    }
    _animations.clear();
    // Resetting the id, like clearing the list above, makes a second tap do nothing.
    if (_resultSoundId != -1) {
        SoundEngine::fadeSoundTo(_resultSoundId, 0.0f, SOUND_FADE_DURATION, true);
        _resultSoundId = -1;
    }
}

void BattleEndPopup::runHideAnimation() {
    runShowOrHideAction(ActionUtil::createPopupShowAnimation(false));
}
