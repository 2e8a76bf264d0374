// The battle scene on the real engine headless: geometry, layers, touches, the private clock, views, HUD,
// keys.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "BattleSceneTestSupport.h"
#include "app/GameApplication.h"
#include "battle/Battle.h"
#include "battle/Element.h"
#include "battle/Monster.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/MoveActions.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattlePausePopup.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/battle/MonsterNode.h"
#include "tutorial/Tutorial.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

using battle_scene_test::BattleSceneFixture;
using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// Drives a single-player battle with touches, keys and frames, then compares the battle's state
// with what the scene and its HUD show. A test usually gets its scene from startBattle, sends
// input, and lets frames run before looking, because views, counters and popups follow the battle
// with a delay. The scene's update drives both the battle and the action manager of the
// battlefield's nodes, so a pause, a hint or a tutorial step can freeze them while popups go on
// animating on the engine's clock. Tests that need the spell buttons' or the tutorial's pictures
// skip themselves without them.
struct PathwayGeometryCase {
    int width;
    int height;
    // P is truncated before the centres are derived from it. At 1280 x 720, 0.1275 * 720 = 91.8
    // becomes 91 and centre 0 is 342 + 136.5 = 478.5, so 478; with 91.8 it would come out as 479.
    int pathwayHeight;
    // From pathway 0, the highest, downwards, as y grows upwards. Truncation keeps them from
    // scaling exactly: 525 at 1024 x 768 becomes 1052, not 1050, at twice the size.
    std::array<int, 4> centres;
};

// P = trunc((0.14 - 0.0125 A) H), centre i = trunc(0.475 H - (i - 1.5) P), worked out by hand.
const PathwayGeometryCase PATHWAY_GEOMETRY[] = {
    {1024, 768, 107, {525, 418, 311, 204}},    // 4:3, A = 0
    {2048, 1536, 215, {1052, 837, 622, 407}},  // 4:3 at twice the size
    {1280, 720, 91, {478, 387, 296, 205}},     // 16:9, A = 1
    {1136, 640, 81, {425, 344, 263, 182}},     // just under 16:9
};

class BattleScenePathwayTest : public BattleSceneFixture,
                               public ::testing::WithParamInterface<PathwayGeometryCase> {};

TEST_P(BattleScenePathwayTest, PathwaysFollowTheScreen) {
    const PathwayGeometryCase& c = GetParam();
    // The geometry follows the screen, so the size has to be set before the scene is created.
    setUpGameScreen(c.width, c.height);
    Player::getInstance()->setMaxLevel(3);
    // The scene is only created, not run: its pathways are already laid out by then.
    BattleScene* scene = BattleScene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getPathwayHeight(), c.pathwayHeight);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene->getPathwayPosition(i), c.centres[static_cast<size_t>(i)]) << i;
    // Each pathway's centre maps back to it; pathway 0 is the highest.
    for (int i = 0; i < 4; ++i) {
        const Vec2 centre(c.width / 2.0f, static_cast<float>(c.centres[static_cast<size_t>(i)]));
        EXPECT_EQ(scene->_getPathwayOnTouchLocation(centre, false), i);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BattleScenePathwayTest, ::testing::ValuesIn(PATHWAY_GEOMETRY),
                         [](const ::testing::TestParamInfo<PathwayGeometryCase>& info) {
                             // Names a case after its screen, such as 1024x768, so a failure tells
                             // which size broke.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

class BattleSceneTest : public BattleSceneFixture {};

TEST_F(BattleSceneTest, PathwayBandEdgesStrictAndLenient) {
    Player::getInstance()->setMaxLevel(3);
    BattleScene* scene = BattleScene::create();
    // 1024 x 768: top = 525 + 53 = 578, bottom = 204 - 53 = 151, half a pathway = 53.5.
    struct Case {
        // -1 stands for no pathway. Lenient lookup reaches half a pathway further both ways, to
        // 578 + 53.5 = 631.5 and 151 - 53.5 = 97.5, hence 631 and 98 count while 632 and 97 do
        // not.
        float y;
        int strict;
        int lenient;
    };
    // The strict edges 578 and 151 are themselves inside. 364.5 and 257.75 are where four equal
    // shares of the 427 high band meet (578 - 2 * 106.75 and 578 - 3 * 106.75), and such a border
    // belongs to the lower pathway.
    const Case cases[] = {{578.0f, 0, 0},   {151.0f, 3, 3},  {579.0f, -1, 0}, {631.0f, -1, 0},
                          {632.0f, -1, -1}, {150.0f, -1, 3}, {98.0f, -1, 3},  {97.0f, -1, -1},
                          {419.0f, 1, 1},   {417.0f, 1, 1},  {364.5f, 2, 2},  {257.75f, 3, 3},
                          {700.0f, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(scene->_getPathwayOnTouchLocation(Vec2(500.0f, c.y), false), c.strict) << c.y;
        EXPECT_EQ(scene->_getPathwayOnTouchLocation(Vec2(500.0f, c.y), true), c.lenient) << c.y;
    }
}

TEST_F(BattleSceneTest, SevenLayersInDrawingOrderAndNoMiniature) {
    BattleScene* scene = startBattle(3);
    // Starts below 0 so that a first layer at index 0 passes the comparison.
    int previousIndex = -1;
    for (const char* name : BattleScene::LAYER_NAMES) {
        Node* layer = scene->getLayer(name);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(layer->getName(), name);
        EXPECT_EQ(layer->getParent(), scene);
        const auto& children = scene->getChildren();
        const int index =
            static_cast<int>(std::find(children.begin(), children.end(), layer) - children.begin());
        // A layer missing from the list would get the list's size as its index and pass here, so
        // the parent check above is what catches it.
        EXPECT_GT(index, previousIndex) << name << " draws over the layer before it";
        previousIndex = index;
        EXPECT_EQ(scene->getMultiplayerWindowLayer(name), nullptr);
    }
    // Counted before the lookup of an unknown name, to show that asking for a layer leaves the
    // scene unchanged.
    const size_t children = scene->getChildrenCount();
    EXPECT_EQ(scene->getLayer("tiles"), nullptr) << "an unknown name creates no layer";
    EXPECT_EQ(scene->getChildrenCount(), children);
    EXPECT_FALSE(scene->isMultiplayer());
    EXPECT_EQ(scene->getOpponentBattle(), nullptr);
    // Four elements and two towers stand in the objects layer from the start.
    int elements = 0;
    for (Node* child : scene->getLayer("objects")->getChildren()) {
        if (dynamic_cast<ElementNode*>(child)) ++elements;
    }
    EXPECT_EQ(elements, 4);
}

TEST_F(BattleSceneTest, TouchOnAPathwayFiresThatElementOnly) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    ASSERT_TRUE(battle->hasStarted());
    // A running cooldown would turn the touch into a mere shake, so the test insists on none at
    // the start.
    ASSERT_EQ(battle->getElementCooldown(), 0.0f);
    touchDown(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    // The element prepares as soon as the finger lands, but its shot appears only later, hence the
    // 0.3 s before the shots are counted.
    EXPECT_TRUE(scene->getElementNode(2)->isPreparingShot());
    touchUp(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    advance(0.3f);
    for (int i = 0; i < 4; ++i) {
        // For element 2 the right side is false, so its shots must not be empty; for the other
        // three it is true and they must be.
        EXPECT_EQ(battle->getElement(i)->getShots().empty(), i != 2) << "element " << i;
    }
    EXPECT_GT(battle->getElementCooldown(), 0.0f);

    // Above the pathways nothing fires, and a pathway touched during the cooldown only shakes it.
    touchDown(300.0f, 700.0f);
    touchUp(300.0f, 700.0f);
    touchDown(300.0f, static_cast<float>(scene->getPathwayPosition(0)));
    // The cooldown of the shot on pathway 2 holds back the other elements too: it belongs to the
    // battle, not to one element.
    EXPECT_FALSE(scene->getElementNode(0)->isPreparingShot());
    EXPECT_NE(scene->getHud()->getCooldownBack()->getActionByTag(BattleHud::TAG_COOLDOWN_SHAKE), nullptr);
    touchUp(300.0f, static_cast<float>(scene->getPathwayPosition(0)));
}

TEST_F(BattleSceneTest, CooldownFillShrinksTowardsTheStartOfItsTrack) {
    BattleScene* scene = startBattle(3);
    engine::Sprite* fill = scene->getHud()->getCooldownFill();
    const engine::SpriteFrame* frame = fill->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    // The left end of the picture's coloured part, in the frame's coordinates.
    const float colourStart =
        (frame->getOriginalSize().width - frame->getRect().size.width) / 2.0f + frame->getOffset().x;
    // Goes through world space into the parent's, so the fill's scale and anchor both count. A
    // fill shrinking around its middle would show its left end wandering to the right.
    auto colourLeft = [&] {
        return fill->getParent()->convertToNodeSpace(fill->convertToWorldSpace({colourStart, 0})).x;
    };
    const float full = colourLeft();
    touchDown(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    touchUp(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    // Stepped frame by frame because the fill is this short only for a while after the shot; the
    // loop stops at the first frame below 0.2, or after 60 frames.
    for (int frame = 0; frame < 60 && fill->getScaleX() >= 0.2f; ++frame) step();
    ASSERT_LT(fill->getScaleX(), 0.2f) << "the cooldown has begun";
    // Below a fifth of its length, any shrinking towards another point than the track's start
    // would shift this end by far more than half a unit.
    EXPECT_NEAR(colourLeft(), full, 0.5f) << "no stub left of the track";
}

TEST_F(BattleSceneTest, HeldFingerFiresAgainWhenTheCooldownRunsOut) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    const float y = static_cast<float>(scene->getPathwayPosition(1));
    touchDown(300.0f, y);
    advance(0.3f);
    ASSERT_GT(battle->getElementCooldown(), 0.0f);
    int shots = 0;
    // The first shot was fired during the 0.3 s above, so the cooldown is already running and that
    // shot is not counted.
    bool wasCooling = true;
    for (int i = 0; i < 600 && shots < 2; ++i) {
        step();
        const bool cooling = battle->getElementCooldown() > 0.0f;
        // A shot shows as the change from no cooldown to a running one, which needs a frame at
        // zero in between. The loop gives up after 600 frames.
        if (cooling && !wasCooling) ++shots;
        wasCooling = cooling;
    }
    touchUp(300.0f, y);
    EXPECT_EQ(shots, 2) << "two more shots while the finger stayed down";
}

TEST_F(BattleSceneTest, BattleObjectsMoveOnlyWithTheScenesUpdate) {
    Player::getInstance()->setMaxLevel(3);  // past the guided battles
    BattleScene* scene = BattleScene::create();
    // Run directly instead of through startBattle, so that the time before the battle starts can
    // be observed.
    Director::getInstance()->runWithScene(scene);
    Node* probe = Node::create();
    // Set before runAction, because an action is handed to the manager the node has at that
    // moment; with the engine's own manager the probe would ignore the pause.
    probe->setActionManager(scene->getBattleObjectsActionManager());
    scene->getLayer("objects")->addChild(probe);
    probe->runAction(engine::MoveBy::create(10.0f, Vec2(1000.0f, 0.0f)));
    advance(0.2f);  // before the battle starts the scene does not update
    EXPECT_EQ(probe->getPositionX(), 0.0f);
    advance(0.5f);
    const float moving = probe->getPositionX();
    EXPECT_GT(moving, 0.0f);

    releaseBackKey();  // pause: the battlefield freezes, the popup still animates on the engine's clock
    ASSERT_TRUE(scene->isPaused());
    const float paused = probe->getPositionX();
    const float elapsed = scene->getBattle()->getElapsedTime();
    advance(1.0f);
    // Compared exactly: while paused the battlefield must not creep by even one frame.
    EXPECT_EQ(probe->getPositionX(), paused);
    EXPECT_EQ(scene->getBattle()->getElapsedTime(), elapsed);
    EXPECT_TRUE(scene->getPausePopup()->isVisible());
    EXPECT_EQ(scene->getPausePopup()->getOpacity(), 255);

    releaseBackKey();
    // The flag clears at once, while the battlefield waits for the popup to go; the next checks
    // tell the two apart.
    EXPECT_FALSE(scene->isPaused());
    advance(0.4f);  // still frozen while the popup goes
    EXPECT_EQ(probe->getPositionX(), paused);
    advance(0.5f);
    EXPECT_GT(probe->getPositionX(), paused);
    EXPECT_GT(scene->getBattle()->getElapsedTime(), elapsed);
    EXPECT_FALSE(scene->getPausePopup()->isVisible());
}

TEST_F(BattleSceneTest, PausedBattleRefusesTouchesAndComesBackPaused) {
    BattleScene* scene = startBattle(3);
    releaseBackKey();
    ASSERT_TRUE(scene->isPaused());
    touchDown(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    touchUp(300.0f, static_cast<float>(scene->getPathwayPosition(2)));
    EXPECT_FALSE(scene->getElementNode(2)->isPreparingShot());
    // Back from the background while paused does not open the popup a second time.
    scene->onApplicationBackFromBackground();
    // Were the return handled as a toggle, the second call would have resumed the battle.
    EXPECT_TRUE(scene->isPaused());
    releaseBackKey();
    EXPECT_FALSE(scene->isPaused());
    // No frame has run since the resume, so the popup is still leaving; the return from the
    // background has to pause the battle even then.
    scene->onApplicationBackFromBackground();
    EXPECT_TRUE(scene->isPaused());
}

// With the default of -1 nodes of any order count. The cast leaves out the elements and towers,
// which share the objects layer.
int countMonsterNodes(BattleScene* scene, int zOrder = -1) {
    int count = 0;
    for (Node* child : scene->getLayer("objects")->getChildren()) {
        if (dynamic_cast<MonsterNode*>(child) && (zOrder == -1 || child->getLocalZOrder() == zOrder)) ++count;
    }
    return count;
}

TEST_F(BattleSceneTest, MonsterViewsAppearWhenWavesStart) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    size_t expected = battle->getMonstersOfCurrentWave().size();
    step();
    // The wave's size was read before the step, since the views are checked only after a frame has
    // let the scene create them.
    EXPECT_EQ(countMonsterNodes(scene), static_cast<int>(expected)) << "the first wave";
    const int firstWave = battle->getCurrentWave();
    while (battle->getCurrentWave() == firstWave) step();
    // Adds the second wave to the first as the upper bound. The lower bound is the current wave
    // alone, as monsters of the first may have left the field by now.
    expected += battle->getMonstersOfCurrentWave().size();
    EXPECT_GE(countMonsterNodes(scene), static_cast<int>(battle->getMonstersOfCurrentWave().size()));
    EXPECT_LE(countMonsterNodes(scene), static_cast<int>(expected)) << "one view per monster, none twice";
}

TEST_F(BattleSceneTest, BossLevelPutsTheBossOverTheOthersWithAWarning) {
    BattleScene* scene = startBattle(Battle::BOSS_LEVEL_PERIOD);
    Battle* battle = scene->getBattle();
    // Walks all the monsters the battle offers instead of one wave, since the boss comes after the
    // last wave.
    auto bossOnField = [battle] {
        bool boss = false;
        battle->doForAllMonsters([&boss](Monster* monster) { boss = boss || monster->isBoss(); }, false,
                                 false);
        return boss;
    };
    // The boss comes once the last wave is cleared: clear every wave as soon as it walks in.
    for (int i = 0; i < 60 * 70 && !bossOnField(); ++i) {
        // Each monster loses exactly the health it has left. The loop looks for the boss before
        // each round of this, so a boss that appears in the step below ends the loop and is not
        // killed.
        battle->doForAllMonsters([](Monster* monster) { monster->_reduceHealth(monster->getHealth()); }, true,
                                 true);
        step();
    }
    ASSERT_TRUE(bossOnField());
    // Counts only views at order 1, so one means that the boss has it and no ordinary monster
    // does.
    EXPECT_EQ(countMonsterNodes(scene, 1), 1) << "the boss's view draws over the other monsters";
    Node* messages = scene->getLayer("messages");
    ASSERT_EQ(messages->getChildrenCount(), 3u) << "the darkening flash and the two warning texts";
    for (Node* message : messages->getChildren()) {
        // On the battlefield's manager the warning freezes with the battle when it is paused.
        EXPECT_EQ(message->getActionManager(), scene->getBattleObjectsActionManager());
    }
    advance(3.5f);
    EXPECT_EQ(messages->getChildrenCount(), 0u) << "the warning removes itself";
}

TEST_F(BattleSceneTest, CoinsFollowTheProfileAfterAKill) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    const int startCoins = Player::getInstance()->getNumCoins();
    EXPECT_EQ(scene->getHud()->getCoinsText()->getText(), std::to_string(startCoins));
    // Hold a finger on the first monster's pathway until something falls.
    const int pathway = battle->getMonstersOfCurrentWave().front()->getPathway();
    touchDown(300.0f, static_cast<float>(scene->getPathwayPosition(pathway)));
    // The held finger fires again after each cooldown; 60 * 40 frames limit the wait if nothing
    // ever falls.
    for (int i = 0; i < 60 * 40 && battle->getNumDestroyedMonsters() == 0; ++i) step();
    touchUp(300.0f, static_cast<float>(scene->getPathwayPosition(pathway)));
    ASSERT_GT(battle->getNumDestroyedMonsters(), 0);
    const int coins = Player::getInstance()->getNumCoins();
    ASSERT_GT(coins, startCoins);
    // Paused, the battle pays nothing more while the number counts up (in half a second).
    releaseBackKey();
    // Just over the half second the number takes, so it has reached its end value when it is read.
    advance(0.6f);
    EXPECT_EQ(scene->getHud()->getCoinsText()->getText(),
              std::to_string(Player::getInstance()->getNumCoins()));
}

TEST_F(BattleSceneTest, SpellDraggedOntoAPathwayCostsManaAndTheHudFollows) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    BattleHud* hud = scene->getHud();
    const int mana = battle->getMana();
    const int cost = battle->getEffectManaCosts("frost");
    // Button 1 is the frost, the spell whose price is read above; index and name have to go
    // together.
    const Vec2 button = hud->getSpellButton(1).button->getPosition();

    touchDown(button.x, button.y);
    // Selected on touch down, before any move; the cast itself waits for the release.
    EXPECT_EQ(scene->getSelectedEffect(), 1);
    const float y = static_cast<float>(scene->getPathwayPosition(2));
    touchMove(500.0f, y);
    EXPECT_TRUE(scene->getEffectAreaMarker()->isVisible());
    step();
    touchUp(500.0f, y);
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    ASSERT_EQ(battle->getRunningEffects().size(), 1u);
    // The spell lands on the pathway under the release, not under the button where the drag began.
    EXPECT_EQ(battle->getRunningEffects().front()->pathway, 2);
    EXPECT_EQ(battle->getMana(), mana - cost);
    EXPECT_GT(battle->getEffectRechargeTime("frost"), 0.0f);
    advance(0.6f);
    // Compared with the battle's mana at this moment instead of mana - cost, since it may have
    // changed during the 0.6 s in which the number runs.
    EXPECT_EQ(hud->getManaText()->getText(), std::to_string(battle->getMana()) + "%");
    EXPECT_FALSE(scene->getEffectAreaMarker()->isVisible()) << "hidden after the cast";

    // A recharging spell only shakes and selects nothing.
    touchDown(button.x, button.y);
    // The cast left the frost recharging, so the same touch that selected it before now leaves the
    // selection at -1.
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    EXPECT_NE(hud->getSpellButton(1).back->getActionByTag(BattleHud::TAG_SPELL_SHAKE), nullptr);
    touchUp(button.x, button.y);

    // The mana button refills for a gem.
    Player::getInstance()->setNumGems(5);
    const Vec2 manaButton = hud->getManaButton()->getPosition();
    touchDown(manaButton.x, manaButton.y);
    touchUp(manaButton.x, manaButton.y);
    // The refill is looked for only after a frame has passed.
    step();
    EXPECT_EQ(battle->getMana(), Battle::MAX_MANA);
    EXPECT_EQ(Player::getInstance()->getNumGems(), 5 - Battle::MANA_REFILL_COSTS);
    advance(0.6f);
    // The literal fixes the price as well: 5 gems less MANA_REFILL_COSTS must read 4.
    EXPECT_EQ(hud->getGemsText()->getText(), "4");
    EXPECT_EQ(hud->getManaText()->getText(), "100%");
}

TEST_F(BattleSceneTest, SpellReleasedOutsideThePathwaysIsNotCast) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    const Vec2 button = scene->getHud()->getSpellButton(0).button->getPosition();
    touchDown(button.x, button.y);
    ASSERT_EQ(scene->getSelectedEffect(), 0);
    // At this screen size even the lenient lookup ends at 631.5, so 740 is clearly outside every
    // pathway.
    touchMove(500.0f, 740.0f);
    touchUp(500.0f, 740.0f);
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    EXPECT_TRUE(scene->getBattle()->getRunningEffects().empty());
    // Mana is taken at the cast and not at the selection, so an abandoned drag costs nothing.
    EXPECT_EQ(scene->getBattle()->getMana(), Battle::MAX_MANA);
}

TEST_F(BattleSceneTest, SecondFingerTakesOverTheSpellDrag) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    const Vec2 button = scene->getHud()->getSpellButton(2).button->getPosition();
    // The last argument is the finger's id; the test keeps three apart.
    touchDown(button.x, button.y, 1);
    ASSERT_EQ(scene->getSelectedEffect(), 2);
    const float y1 = static_cast<float>(scene->getPathwayPosition(1));
    const float y3 = static_cast<float>(scene->getPathwayPosition(3));
    touchDown(600.0f, y1, 2);
    // The marker jumps to the second finger as soon as it lands, without a move.
    EXPECT_EQ(scene->getEffectAreaMarker()->getPosition(), Vec2(600.0f, y1));
    touchMove(300.0f, y3, 1);  // the first finger no longer moves the marker
    EXPECT_EQ(scene->getEffectAreaMarker()->getPosition(), Vec2(600.0f, y1));
    touchDown(700.0f, y3, 3);  // a third finger is not the scene's
    touchUp(700.0f, y3, 3);
    // Released 50 units from where it landed, which shows that the cast uses the release point and
    // not the marker's last position.
    touchUp(650.0f, y1, 2);
    ASSERT_EQ(scene->getBattle()->getRunningEffects().size(), 1u);
    const BattleEffect& effect = *scene->getBattle()->getRunningEffects().front();
    EXPECT_EQ(effect.name, "tornado");
    EXPECT_EQ(effect.pathway, 1);
    // The stored position is a fraction of the screen's width, less half a pathway: (650 - 53.5) /
    // 1024, about 0.5825.
    EXPECT_FLOAT_EQ(effect.position, (650.0f - scene->getPathwayHeight() / 2.0f) / SCREEN_WIDTH);
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    // The first finger is still down after the cast; lifting it must not cast a second time.
    touchUp(300.0f, y3, 1);
    EXPECT_EQ(scene->getBattle()->getRunningEffects().size(), 1u) << "one cast only";
}

TEST_F(BattleSceneTest, LevelTextAndProgressFollowTheBattle) {
    BattleScene* scene = startBattle(4);
    BattleHud* hud = scene->getHud();
    EXPECT_EQ(hud->getLevelText()->getText(), "Level 4");
    const float start = hud->getProgressIcon()->getPositionX();
    // Two units of slack, because the icon may already have moved a little since the battle began.
    EXPECT_NEAR(start, static_cast<float>(hud->getProgressStartX()), 2.0f);
    advance(6.0f);
    // The icon's place is the battle's elapsed share of its total time, laid linearly between the
    // two ends of the track.
    const float fraction = scene->getBattle()->getElapsedTime() / scene->getBattle()->getTotalTime();
    EXPECT_NEAR(hud->getProgressIcon()->getPositionX(),
                hud->getProgressStartX() + fraction * (hud->getProgressEndX() - hud->getProgressStartX()),
                0.5f);
    // Guards the comparison above, which would also hold for a track whose ends coincide.
    EXPECT_GT(hud->getProgressIcon()->getPositionX(), start);
}

}  // namespace

TEST_F(BattleSceneTest, ReturningFromTheBackgroundPausesARunningBattle) {
    BattleScene* scene = startBattle(3);
    ASSERT_FALSE(scene->isPaused());
    GameApplication application;
    application.applicationDidEnterBackground();
    // Both calls are needed: the pause comes from the scene being told of the return, as in the
    // direct calls above.
    application.applicationWillEnterForeground();
    EXPECT_TRUE(scene->isPaused());
}

TEST_F(BattleSceneTest, LosingTheFocusPausesARunningBattleThatGoesOnBeingDrawn) {
    BattleScene* scene = startBattle(3);
    GameApplication application;
    application.applicationDidLoseFocus();
    EXPECT_TRUE(scene->isPaused());
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating()) << "a window without focus is still seen";
    // Regaining the focus must not undo the pause; only the player's own input does.
    application.applicationDidGainFocus();
    EXPECT_TRUE(scene->isPaused()) << "the player resumes when ready";
}

TEST_F(BattleSceneTest, NewKindIsIntroducedByAHintWhileTheBattleStandsStill) {
    BattleScene* scene = startBattle(8);
    ASSERT_NE(scene->getHintPopup(), nullptr) << "the bomb is new at level 8";
    const float elapsed = scene->getBattle()->getElapsedTime();
    advance(1.0f);
    // The hint holds the battle still without setting the scene's pause, which is why isPaused
    // stays false further down.
    EXPECT_EQ(scene->getBattle()->getElapsedTime(), elapsed);
    releaseBackKey();  // the popup's own listener closes it; the scene does not pause
    // Leaves time for the popup to close and be removed; only then does the scene return null for
    // it and the battle run on.
    advance(1.0f);
    EXPECT_EQ(scene->getHintPopup(), nullptr);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_GT(scene->getBattle()->getElapsedTime(), elapsed);
    releaseBackKey();  // the hint gone, the key is the battle's again
    EXPECT_TRUE(scene->isPaused());

    BattleScene* known = startBattle(3);
    EXPECT_EQ(known->getHintPopup(), nullptr) << "no new kind at level 3";
}

TEST_F(BattleSceneTest, PausePopupWaitsAtHalfScaleWithItsFullSizedContent) {
    BattleScene* scene = startBattle(3);
    engine::Node* popup = scene->getPausePopup();
    const engine::Node* sprite = popup->getChildByTag(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.5f);
    // The content size is the sprite's own scaled size. The popup's scale of 0.5 is left out,
    // since it applies on top and would otherwise be counted twice.
    EXPECT_NEAR(popup->getContentSize().width, sprite->getContentSize().width * sprite->getScaleX(), 0.01f);
    EXPECT_NEAR(popup->getContentSize().height, sprite->getContentSize().height * sprite->getScaleY(), 0.01f);
}

TEST_F(BattleSceneTest, CastSpellsAreDrawnWhereTheyLandAndLeaveWhenDone) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    const struct {
        // The button's index, the name given to the drawn nodes, and how many nodes one cast
        // draws.
        int spell;
        const char* name;
        size_t sprites;
    } cases[] = {{2, "tornado", 2}, {0, "healing", 1}, {1, "frost", 1}};
    for (const auto& c : cases) {
        // Refills before each round, so the price of one spell cannot keep the next from being
        // cast.
        scene->getBattle()->apply(BattleInput::RefillMana{});
        const Vec2 button = scene->getHud()->getSpellButton(c.spell).button->getPosition();
        const float y = static_cast<float>(scene->getPathwayPosition(1));
        touchDown(button.x, button.y);
        touchMove(600.0f, y);
        touchUp(600.0f, y);
        step(2);
        size_t drawn = 0;
        for (Node* child : scene->getLayer("effects")->getChildren()) {
            // The tornado's two sprites share one name, so they are counted here instead of being
            // fetched by name.
            if (child->getName() == c.name) {
                ++drawn;
                EXPECT_NEAR(child->getPositionY(), y, 0.5f) << c.name;
            }
        }
        EXPECT_EQ(drawn, c.sprites) << c.name;
        // Longer than any of the three spells stays. The lookup below finds the first node of that
        // name, so null means that none is left.
        advance(8.0f);
        EXPECT_EQ(scene->getLayer("effects")->getChildByName(c.name), nullptr)
            << c.name << " leaves when done";
    }
}

TEST_F(BattleSceneTest, FirstBattleIsGuidedStepByStep) {
    if (!_atlases) GTEST_SKIP() << "the tutorial needs its pictures";
    BattleScene* scene = startBattle(1);
    Tutorial* tutorial = scene->getTutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FALSE(scene->getHud()->getSpellButton(0).button->isVisible()) << "the first battle has no spells";
    releaseBackKey();  // before the first step shows: input waits for it
    advance(BattleScene::TUTORIAL_START_DELAY + 0.1f);
    ASSERT_TRUE(tutorial->isVisible());
    EXPECT_FALSE(scene->isPaused()) << "no pause popup under the tutorial's bubble";
    EXPECT_EQ(tutorial->getStep(), 0);
    EXPECT_FALSE(scene->getBattle()->hasStarted()) << "the welcome comes before the battle";

    // The tutorial takes an answer only after this delay; an earlier key would not end the
    // welcome.
    advance(Tutorial::REACTION_DELAY);
    releaseBackKey();  // the tutorial's own key: it ends the welcome, the scene does not pause
    advance(1.0f);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_TRUE(scene->getBattle()->hasStarted());
    EXPECT_EQ(tutorial->getStep(), 1);

    // The next step waits for a monster on screen and freezes the battle while it is shown.
    for (int i = 0; i < 20 * 60 && !tutorial->isVisible(); ++i) step();
    ASSERT_TRUE(tutorial->isVisible());
    const float elapsed = scene->getBattle()->getElapsedTime();
    // Serves twice: it shows the battle frozen, and it lets the delay pass so that the touch below
    // counts as the answer.
    advance(Tutorial::REACTION_DELAY + 0.1f);
    EXPECT_EQ(scene->getBattle()->getElapsedTime(), elapsed);
    const float y = static_cast<float>(scene->getPathwayPosition(1));
    touchDown(600.0f, y);
    touchUp(600.0f, y);
    advance(1.0f);
    EXPECT_EQ(tutorial->getStep(), 2);
    EXPECT_GT(scene->getBattle()->getElapsedTime(), elapsed) << "the battle goes on after the step";
}

// A first battle lost and played again is guided again: the progress stored by the first attempt
// (or by any later step) keeps neither the welcome away nor the spells hidden.
class BattleSceneReplayTest : public BattleSceneFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BattleSceneReplayTest, FirstBattleIsGuidedWhateverTheStoredProgress) {
    if (!_atlases) GTEST_SKIP() << "the tutorial needs its pictures";
    // Stored before the battle is created, as a player returning with earlier progress would have
    // it.
    Player::getInstance()->setTutorialProgress(GetParam());
    BattleScene* scene = startBattle(1);
    ASSERT_NE(scene->getTutorial(), nullptr);
    for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) {
        // No spell is offered in the first battle, whatever progress is stored.
        EXPECT_FALSE(scene->getHud()->getSpellButton(i).button->isVisible());
    }
    EXPECT_FALSE(scene->getHud()->getManaButton()->isVisible());
    advance(BattleScene::TUTORIAL_START_DELAY + 0.1f);
    EXPECT_TRUE(scene->getTutorial()->isVisible());
    EXPECT_EQ(scene->getTutorial()->getStep(), 0);
    EXPECT_FALSE(scene->getBattle()->hasStarted());
}

// Two different stored values, both of which have to lead to step 0; each names its test, as in
// TutorialProgress4.
INSTANTIATE_TEST_SUITE_P(StoredProgress, BattleSceneReplayTest, ::testing::Values(4, 8),
                         [](const auto& info) { return "TutorialProgress" + std::to_string(info.param); });

TEST_F(BattleSceneTest, SecondBattleTeachesTheTornadoOnTheFirstMonster) {
    if (!_atlases) GTEST_SKIP() << "the tutorial needs its pictures";
    BattleScene* scene = startBattle(2);
    Tutorial* tutorial = scene->getTutorial();
    ASSERT_NE(tutorial, nullptr);
    // Waits for the step to appear and for its reaction delay in one go, so the key below is
    // accepted at once.
    advance(BattleScene::TUTORIAL_START_DELAY + Tutorial::REACTION_DELAY + 0.1f);
    // The second battle's lesson starts at step 6, not at 0.
    ASSERT_EQ(tutorial->getStep(), 6);
    releaseBackKey();
    advance(1.0f);
    ASSERT_TRUE(scene->getBattle()->hasStarted());
    // A new kind's hint may come between the welcome and the lesson. It has its own reaction delay
    // and has to be closed, or the battle would stay still and step 7 never show.
    if (scene->getHintPopup()) {
        advance(Tutorial::REACTION_DELAY);
        releaseBackKey();  // pinkie's hint
        advance(1.0f);
    }
    for (int i = 0; i < 20 * 60 && !tutorial->isVisible(); ++i) step();
    ASSERT_TRUE(tutorial->isVisible());
    ASSERT_EQ(tutorial->getStep(), 7);
    advance(Tutorial::REACTION_DELAY + 0.1f);

    const vorn::Button* tornado = scene->getHud()->getSpellButton(2).button;
    EXPECT_FALSE(tornado->isLocked()) << "the tornado is the one button that answers";
    EXPECT_TRUE(scene->getHud()->getSpellButton(1).button->isLocked());
    const Monster* first = scene->getBattle()->getMonstersOfCurrentWave().front();
    // Reverses the cast's own sum, which takes off half a pathway: a monster at 0.5 gives 512 +
    // 53.5 = 565.5, and (565.5 - 53.5) / 1024 is 0.5 again.
    const float x =
        first->getPosition() * static_cast<float>(SCREEN_WIDTH) + scene->getPathwayHeight() / 2.0f;
    // Takes the monster's pathway if it is 2 or 3, otherwise 2, so the target stays at least two
    // pathways from the wrong cast on pathway 0.
    const float y =
        static_cast<float>(scene->getPathwayPosition(first->getPathway() >= 2 ? first->getPathway() : 2));
    // A cast far from the first monster does not count.
    const Vec2 button = tornado->getPosition();
    touchDown(button.x, button.y);
    touchMove(x, static_cast<float>(scene->getPathwayPosition(0)));
    touchUp(x, static_cast<float>(scene->getPathwayPosition(0)));
    step();
    EXPECT_TRUE(scene->getBattle()->getRunningEffects().empty());
    // The refused cast started no recharge, so the same button can be dragged again straight away.
    touchDown(button.x, button.y);
    touchMove(x, y);
    touchUp(x, y);
    // The tutorial holds the battle still while it closes; the tornado turns all the same.
    step(12);
    ASSERT_TRUE(tutorial->isVisible());
    const auto* spell =
        dynamic_cast<const engine::Sprite*>(scene->getLayer("effects")->getChildByName("tornado"));
    ASSERT_NE(spell, nullptr);
    // A picture other than the first proves that the spell is animated although the battle stands
    // still.
    EXPECT_NE(spell->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("effects/tornado_0"));
    advance(1.0f);
    // Asked of the scene again, because the pointer held above must not be used once the tutorial
    // has gone.
    EXPECT_EQ(scene->getTutorial(), nullptr) << "the tutorial is over once the tornado is cast";
}
