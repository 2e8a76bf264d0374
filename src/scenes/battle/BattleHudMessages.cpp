// BattleHud: the boss warning and the achievement toasts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/Monster.h"
#include "engine/BlendFunc.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/MoveActions.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

using engine::DelayTime;
using engine::FadeTo;
using engine::Node;
using engine::Sequence;
using engine::Size;
using engine::Spawn;
using engine::Sprite;
using engine::Vec2;

namespace {

// Shows two kinds of short-lived messages, each a small node tree whose action sequence ends by
// removing it. The boss warning lives on the battlefield's message layer and runs on the battle's
// action manager, while toasts are children of the scene. showNewAchievements finds progress by
// comparing the player's achievements with the HUD's snapshot, so takeSnapshots must have run
// before. Toasts share _toastDelay: each one waits that long and then raises it, and
// countDownToastDelay has to be called regularly to bring it down again.
constexpr int TOAST_Z_ORDER = 100;
// Space kept between the toast's stars and its count, as a fraction of the toast's width.
constexpr float TOAST_TEXT_GAP = 0.01f;
// Indexed by star position from 0, so step 1 shows the first frame only; the star loop in
// _showAchievementToast relies on there being three.
const char* const STAR_FRAMES[] = {"ui/achievements_star_bronze", "ui/achievements_star_silver",
                                   "ui/achievements_star_gold"};

}  // namespace

void BattleHud::showBossWarning() {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    Node* messages = _scene->getLayer("messages");
    engine::ActionManager* actionManager = _scene->getBattleObjectsActionManager();

    engine::LayerColor* flash = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), width, height);
    // Set before runAction, so that the fade is registered with the battle's manager and follows
    // the battle's time, unlike the rest of the HUD.
    flash->setActionManager(actionManager);
    flash->setOpacity(0);
    flash->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    messages->addChild(flash);
    // Fades to about half opacity and is gone after 0.3 + 0.4 + 0.9 + 0.8 = 2.4 seconds, just as
    // the text has dropped out of view.
    flash->runAction(
        Sequence::create(DelayTime::create(0.3f), engine::EaseSineOut::create(FadeTo::create(0.4f, 128)),
                         DelayTime::create(0.9f), engine::EaseSineIn::create(FadeTo::create(0.8f, 0)),
                         engine::RemoveSelf::create()));

    // The exclamation mark is a label of its own so that it can fall a tenth of a second later and
    // tilt the other way.
    const std::string texts[] = {PlatformBridge::getLocaleString("game_boss_teaser"), "!"};
    vorn::Text* labels[2] = {};
    for (int k = 0; k < 2; ++k) {
        labels[k] = vorn::Text::create(texts[k], "default", 3.0f * static_cast<float>(UI_U),
                                       engine::Color3B(26, 36, 59), 0.0f);
        labels[k]->setOutline(1, engine::Color3B::WHITE, 255);
        labels[k]->setActionManager(actionManager);
        messages->addChild(labels[k]);
    }
    // Needs both labels, which is why creating and placing them are separate loops.
    const float widths = labels[0]->getContentSize().width + labels[1]->getContentSize().width;
    for (int k = 0; k < 2; ++k) {
        vorn::Text* label = labels[k];
        // The text is centred on the screen and the mark touches its right end. With widths of 400
        // and 20 the mark's centre is 210 right of the middle, so it starts at 200, where the text
        // ends.
        const float x = k == 0 ? width / 2.0f : width / 2.0f + widths / 2.0f;
        const float labelHeight = label->getContentSize().height;
        // Starts just above the upper screen edge, out of sight; the exit ends the same distance
        // below the lower edge.
        label->setPosition(x, height + labelHeight / 2.0f);
        label->runAction(Sequence::create(
            DelayTime::create(k == 0 ? 0.3f : 0.4f),
            engine::EaseCubicActionOut::create(
                engine::EaseBounceOut::create(engine::MoveTo::create(0.7f, Vec2(x, height / 2.0f)))),
            DelayTime::create(0.9f),
            Spawn::create(
                engine::EaseSineIn::create(engine::RotateBy::create(0.5f, k == 0 ? -10.0f : 10.0f)),
                engine::EaseSineIn::create(engine::MoveTo::create(0.5f, Vec2(x, -labelHeight / 2.0f)))),
            engine::RemoveSelf::create()));
    }
    SoundEngine::playSound("boss_warning", false, false, false);
}

void BattleHud::showNewAchievements() {
    const Player* player = Player::getInstance();
    // The total count is a cheap test that spares the map comparison on calls without news.
    if (player->getNumReachedAchievements() <= _numReachedAchievements) return;
    const std::map<std::string, int>& reached = player->getReachedAchievements();
    // Walks the snapshot by reference, so that the new step is stored in place. A key that rises
    // from step 1 to 3 between two calls gives a single toast with three stars.
    for (auto& [key, step] : _reachedAchievements) {
        const auto current = reached.find(key);
        if (current == reached.end() || current->second <= step) continue;
        // Must come before the toast, which reads its number of stars from this snapshot.
        step = current->second;
        _showAchievementToast(key);
    }
    _numReachedAchievements = player->getNumReachedAchievements();
}

void BattleHud::countDownToastDelay(float dt) {
    // Stops at zero, so that idle time does not build up a negative delay for the next toast.
    if (_toastDelay > 0.0f) _toastDelay = std::max(0.0f, _toastDelay - dt);
}

void BattleHud::_showAchievementToast(const std::string& key) {
    const Player* player = Player::getInstance();
    Node* toast = Node::create();
    // Lets the fades on the toast reach its sprites and its text.
    toast->setCascadeOpacityEnabled(true);
    Sprite* back = FrameSprite::createScaled("ui/toast", 0.15f * static_cast<float>(SCREEN_HEIGHT));
    toast->addChild(back);
    const Size size(vorn::getNodeWorldWidth(back), vorn::getNodeWorldHeight(back));
    toast->setContentSize(size);

    Sprite* picture = FrameSprite::create("ui/achievements_monster_" + key);
    picture->setScale(0.95f * back->getScale());
    picture->setAnchorPoint(Vec2(0.5f, 0.45f));
    picture->setPositionX(-0.35f * size.width);
    toast->addChild(picture);
    const int reachedStep = _reachedAchievements[key];
    float starsRight = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const float x = (-0.18f + 0.105f * static_cast<float>(j)) * size.width;
        Sprite* starBack = FrameSprite::create("ui/achievements_star_back");
        starBack->setScale(picture->getScale());
        starBack->setPositionX(x);
        toast->addChild(starBack);
        // Set before the continue, so that it ends as the right edge of the third star even when
        // that star is not reached; the text's room is measured from there.
        starsRight = x + vorn::getNodeWorldWidth(starBack) / 2.0f;
        if (j >= reachedStep) continue;
        Sprite* star = FrameSprite::create(STAR_FRAMES[j]);
        star->setScale(picture->getScale());
        star->setPositionX(x);
        toast->addChild(star);
    }
    // The key "all" has its own thresholds and the other keys share one list. The count is shown
    // against the third threshold, the final goal, whatever step was just reached.
    const std::vector<int>& thresholds = Monster::ACHIEVEMENT_DATA.at(key == "all" ? "all" : "single");
    vorn::Text* text = vorn::Text::create(
        std::to_string(player->getAchievementStep(key)) + "/" + std::to_string(thresholds.at(2)), "default",
        0.31f * size.height, engine::Color3B::WHITE, -0.5f);
    text->setOutline(1, engine::Color3B(26, 36, 59), 255);
    // A long count ("200/5000") shrinks into the room right of the stars instead of running into them.
    const float room = 0.45f * size.width - starsRight - TOAST_TEXT_GAP * size.width;
    const float width = text->getContentSize().width;
    // With a toast 400 wide and stars 40 wide, the stars end at 32 and the room is 180 - 32 - 4 =
    // 144, so a text of 180 shrinks to 0.8. The test for positive room prevents a zero or negative
    // scale.
    if (width > room && room > 0.0f) text->setScale(room / width);
    // Uses the scaled width, so the right edge stays at 0.45 of the toast's width whether or not
    // the text shrank.
    text->setPositionX(0.45f * size.width - width * text->getScale() / 2.0f);
    toast->addChild(text);

    toast->setPosition(static_cast<float>(SCREEN_WIDTH) / 2.0f,
                       static_cast<float>(SCREEN_HEIGHT) - size.height);
    toast->setOpacity(0);
    toast->setScale(0.5f);
    _scene->addChild(toast, TOAST_Z_ORDER);
    // The toast waits invisibly for its turn, and the sound comes after the delay so that it
    // matches the appearance. Fading in, holding and fading out take 0.3 + 2.4 + 0.3 = 3 seconds,
    // equal to TOAST_SPACING, so queued toasts follow without overlap.
    toast->runAction(Sequence::create(
        DelayTime::create(_toastDelay),
        engine::CallFunc::create([] { SoundEngine::playSound("achievement", false, false, false); }),
        Spawn::create(FadeTo::create(0.3f, 255),
                      engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 1.0f))),
        DelayTime::create(2.4f),
        Spawn::create(FadeTo::create(0.3f, 0),
                      engine::EaseBackIn::create(engine::ScaleTo::create(0.3f, 0.75f))),
        engine::RemoveSelf::create()));
    ActionUtil::bindPopupSwingAnimation(toast, {}, 3.0f, 6.0f);
    // Raised only after this toast has used the old value: two toasts in one frame wait 0 and 3
    // seconds and leave 6. A third one 2 seconds later waits 4.
    _toastDelay += TOAST_SPACING;
}
