// MonsterNode: the monster's view against the real model, engine and art, driven frame by frame.
#include <gtest/gtest.h>
#include <stdlib.h>  // srand48

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleTestSupport.h"
#include "battle/Element.h"
#include "battle/Monster.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/RefPtr.h"
#include "player/Player.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/MonsterNode.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"

using engine::Node;
using engine::RefPtr;
using engine::Sprite;

namespace {

// The same design size as in the menu tests; positions in the model are fractions of this width.
constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
// Covers the battle, interface and font art. The tests read real frame names and sizes, so without
// these atlases they are skipped.
const BuiltAtlases ATLASES{"battle_1", "battle_2",  "battle_3", "battle_4",
                           "battle_5", "general_1", "fonts_1",  "fonts_2"};

// The body is the view's first child and holds the monster sprite.
Sprite* spriteOf(Node* view) {
    return static_cast<Sprite*>(view->getChildren().at(0)->getChildren().at(0));
}

// Index of the frame prefix + index that the sprite shows, -1 when it shows none of them.
int shownFrame(const Sprite* sprite, const std::string& prefix) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    // Counts up until an index is missing, so the frames must be numbered from 0 without a gap.
    // Tests also use the -1 to notice that a sprite has left an expected animation.
    for (int i = 0; cache->hasSpriteFrame(prefix + std::to_string(i)); ++i) {
        if (sprite->isFrameDisplayed(cache->getSpriteFrameByName(prefix + std::to_string(i)))) return i;
    }
    return -1;
}

// Looks at direct children only and passes over those that are not sprites.
int countSpritesShowing(Node* parent, const std::string& frame) {
    auto* shown = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    int count = 0;
    for (Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->isFrameDisplayed(shown)) ++count;
    }
    return count;
}

// Visits the parent before its children.
void forEachNode(Node* node, const std::function<void(Node*)>& visit) {
    visit(node);
    for (Node* child : node->getChildren()) forEachNode(child, visit);
}

}  // namespace

// The real battle scene entered in a headless Director (its own update never runs: the test plays
// its part, advancing the battle-objects action manager and scheduler and ticking a battle of its
// own, whose generated monsters are removed so that each test places exactly the monsters it needs).
class MonsterNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp still leads to TearDown, which therefore has to cope with a scene and
        // battles that were never made.
        if (!ATLASES.areBuilt()) GTEST_SKIP() << "the build has not made the art";
        // Silences the engine's log for the test; TearDown gives the default handler back.
        engine::setLogHandler([](const std::string&) {});
        engine::Director::purge();
        setUpGameScreen(WIDTH, HEIGHT);
        ATLASES.load();
        Player::destroyInstance();
        Battle::setMultiplayerInitiated(false);
        // Two separate generators are in use, and both are seeded before the scene or a battle can
        // draw from them.
        srand48(1);
        engine::RandomHelper::seed(1);

        _scene = BattleScene::create();
        ASSERT_NE(_scene, nullptr);
        engine::Director::getInstance()->runWithScene(_scene);
        // A single loop with no time passing lets the scene enter. After this the tests leave the
        // Director's loop alone and drive the views through advance().
        engine::Director::getInstance()->mainLoop(0.0f);
        _battle = emptyBattle(false);
    }

    // The views hold pointers to their battle and monster, so the purge, which releases the scene,
    // comes before the battles are destroyed.
    void TearDown() override {
        engine::Director::purge();
        _battles.clear();
        SoundEngine::stopSounds(true);
        engine::SpriteFrameCache::destroyInstance();
        Player::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::setLogHandler(nullptr);
        clearGameScreenGlobals();
    }

    // A started battle without its generated monsters; the opponent's mirror when asked.
    Battle* emptyBattle(bool mirror, int level = 5) {
        // The flag is static and is raised just around the constructor, so that later battles do
        // not become multiplayer ones.
        Battle::setMultiplayerInitiated(mirror);
        // Held by pointer so that the addresses given to views stay valid when the vector grows.
        _battles.push_back(std::make_unique<Battle>(level, mirror));
        Battle::setMultiplayerInitiated(false);
        Battle* battle = _battles.back().get();
        battle->start();
        battle->readEventFlag();
        // Done after start(), so the battle is running but has no monsters until a test adds its
        // own.
        BattleTestSeam::removeAllMonsters(*battle);
        return battle;
    }

    // Uses the default battle when none is given. The returned RefPtr keeps the view alive after
    // it has removed itself from the layer, so tests can still ask for its parent.
    RefPtr<MonsterNode> addView(Monster* monster, Battle* battle = nullptr) {
        MonsterNode* view = MonsterNode::create(battle ? battle : _battle, monster, _scene);
        EXPECT_NE(view, nullptr);
        if (view) _scene->getLayer("objects")->addChild(view);
        return view;
    }

    // The battle-objects part of the scene's frame: views and their actions.
    void viewFrame() {
        _scene->getBattleObjectsActionManager()->update(DT);
        _scene->getBattleObjectsScheduler()->update(DT);
    }

    // Whole frames as the scene runs them: the views, then the model, then the end of the frame.
    void advance(float seconds) {
        // Rounds to whole frames, so advance(DT) is exactly one and a float error cannot drop the
        // last.
        const int frames = static_cast<int>(std::lround(seconds / DT));
        for (int i = 0; i < frames; ++i) {
            viewFrame();
            // Every battle made so far is ticked, not just the one a test is looking at. The views
            // have already run in this frame, so they show the model as it was one tick earlier.
            for (auto& battle : _battles) {
                battle->tick(DT);
                battle->readEventFlag();
            }
            // Frees autoreleased objects, which the Director's loop would otherwise do at the end
            // of a frame.
            engine::AutoreleasePool::getInstance()->clear();
        }
    }

    bool played(const std::string& sound) const {
        return std::any_of(_audio.calls.begin(), _audio.calls.end(), [&](const std::string& call) {
            // The slash and the extension frame the name, so a longer sound name that merely
            // contains it does not match. The log grows over the whole test unless it is cleared.
            return call.rfind("playEffect", 0) == 0 && call.find("/" + sound + ".ogg") != std::string::npos;
        });
    }

    float width() const { return static_cast<float>(SCREEN_WIDTH); }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
    // Not owned here: the Director keeps the scene alive until the purge in TearDown.
    BattleScene* _scene = nullptr;
    std::vector<std::unique_ptr<Battle>> _battles;
    Battle* _battle = nullptr;
};

TEST_F(MonsterNodeTest, StandsOnItsPathwayAndFollowsTheModelPosition) {
    Monster* monster = BattleTestSeam::addMonster(*_battle, "leggie", 2, 0.8f);
    RefPtr<MonsterNode> view = addView(monster);
    const float height = static_cast<float>(_scene->getPathwayHeight());
    Sprite* sprite = spriteOf(view);

    // A new view stays hidden until its first frame, even for a monster that is already on the
    // screen.
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->getPositionY(), static_cast<float>(_scene->getPathwayPosition(2)));
    EXPECT_NEAR(sprite->getContentSize().height * sprite->getScale(), 1.04f * height, 0.01f);
    EXPECT_NEAR(view->getContentSize().height, 1.04f * height, 0.01f);
    const float halfWidth = view->getContentSize().width / 2;

    for (int second = 0; second < 3; ++second) {
        advance(1.0f);
        // An extra view frame brings the view level with the model, which advance() leaves one
        // tick ahead.
        viewFrame();
        EXPECT_TRUE(view->isVisible());
        // The model's position marks the left edge of the view. At 0.6 that edge is at 614.4 and
        // the view's own position half a width further right.
        EXPECT_FLOAT_EQ(view->getPositionX(), width() * monster->getPosition() + halfWidth);
    }
    EXPECT_LT(monster->getPosition(), 0.8f - 0.1f);
    EXPECT_GE(shownFrame(sprite, "monsters/leggie_walk_"), 0);
}

TEST_F(MonsterNodeTest, AMonsterRightOfTheScreenStaysHiddenUntilItReachesTheEdge) {
    Monster* monster = BattleTestSeam::addMonster(*_battle, "pinkie", 0, 1.5f);
    // At 0.1 screen widths per second the monster needs 5 s from 1.5 to the edge at 1.0. After 4.9
    // s it stands at 1.01 and after 5.1 s at 0.99.
    BattleTestSeam::setSpeed(monster, 0.1f);
    RefPtr<MonsterNode> view = addView(monster);
    Sprite* sprite = spriteOf(view);

    advance(4.9f);
    EXPECT_FALSE(view->isVisible());
    // The walk has not begun either: the sprite waits on its first frame as long as it is hidden.
    EXPECT_EQ(shownFrame(sprite, "monsters/pinkie_walk_"), 0);
    advance(0.2f);
    EXPECT_TRUE(view->isVisible());
    advance(0.2f);
    EXPECT_GT(shownFrame(sprite, "monsters/pinkie_walk_"), 0);
}

// Leggie and splash sway with their stride, the others walk without.
TEST_F(MonsterNodeTest, WalkSwaysThroughTheKindsOffsets) {
    struct Case {
        const char* kind;
        float forward;
        float back;
    };
    const Case cases[] = {{"leggie", 0.08f, -0.05f},
                          {"splash", 0.06f, -0.05f},
                          {"pinkie", 0.0f, 0.0f},
                          {"firebird", 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Monster* monster = BattleTestSeam::addMonster(*_battle, c.kind, 1, 0.95f);
        BattleTestSeam::setHealth(monster, 1000, 1000);
        RefPtr<MonsterNode> view = addView(monster);
        Sprite* sprite = spriteOf(view);
        const std::string walk = std::string("monsters/") + c.kind + "_walk_";
        float most = 0.0f;
        float least = 0.0f;
        std::set<int> frames;
        // Steps frame by frame to catch the extremes of the sway. Both start from 0, so a kind
        // that does not sway has to stay there.
        for (int i = 0; i < 40; ++i) {
            advance(DT);
            most = std::max(most, sprite->getPositionX());
            least = std::min(least, sprite->getPositionX());
            frames.insert(shownFrame(sprite, walk));
        }
        // The distance walked in a second, in design units. A speed of 0.1 makes it 102.4, and a
        // forward offset of 0.08 is then about 8.2.
        const float stride = monster->getSpeed() * width();
        EXPECT_NEAR(most, c.forward * stride, 0.3f);
        EXPECT_NEAR(least, c.back * stride, 0.3f);
        EXPECT_EQ(frames.count(-1), 0u);
        EXPECT_GE(frames.size(), 9u);
        // Takes the view away before the next kind is added; its monster stays in the battle.
        view->removeFromParent();
    }
}

TEST_F(MonsterNodeTest, HealthBarShrinksAndTurnsRed) {
    Monster* monster = standingMonster(*_battle, "leggie", 1, 0.6f, 1000);
    RefPtr<MonsterNode> view = addView(monster);
    ASSERT_EQ(countSpritesShowing(spriteOf(view), "battle_ui/monster_health_bar"), 1);
    auto* bar = static_cast<Sprite*>(spriteOf(view)->getChildren().at(0));
    EXPECT_EQ(bar->getColor(), engine::Color3B(38, 230, 89));

    struct Step {
        int damage;
        float fraction;
        engine::Color3B color;
    };
    // The damage adds up: 1000 health falls to 500 and then to 250. The colour moves evenly with
    // the loss, red rising by about 48 for each quarter.
    const Step steps[] = {{500, 0.5f, engine::Color3B(135, 133, 72)},
                          {250, 0.25f, engine::Color3B(183, 84, 64)}};
    for (const Step& step : steps) {
        monster->_reduceHealth(step.damage);
        // Long enough for the bar to finish shrinking to its new width.
        advance(0.4f);
        EXPECT_FLOAT_EQ(bar->getScaleX(), step.fraction);
        EXPECT_FLOAT_EQ(bar->getScaleY(), 1.0f);
        EXPECT_EQ(bar->getColor(), step.color);
    }
}

TEST_F(MonsterNodeTest, ACriticalHitFlashesOnTheBody) {
    Monster* monster = standingMonster(*_battle, "leggie", 0, 0.3f, 100000);
    RefPtr<MonsterNode> view = addView(monster);
    Node* body = view->getChildren().at(0);
    Element* element = _battle->getElement(0);
    // Critical hits are a matter of chance, so the element is released every 12 frames, up to 500
    // times, until one lands. The large health keeps the monster alive through all of them.
    for (int frame = 0; frame < 6000 && monster->getNumCriticalHits() == 0; ++frame) {
        if (frame % 12 == 0) element->_release(-1, -1);
        advance(DT);
    }
    ASSERT_GT(monster->getNumCriticalHits(), 0);
    // A few frames let the view notice the hit. The flash then stands as a second child of the
    // body, after the monster sprite, and removes itself when it has played.
    advance(3 * DT);
    ASSERT_EQ(body->getChildrenCount(), 2u);
    EXPECT_GE(shownFrame(static_cast<Sprite*>(body->getChildren().at(1)), "elements/crit_damage_"), 0);
    advance(0.5f);
    EXPECT_EQ(body->getChildrenCount(), 1u);
}

TEST_F(MonsterNodeTest, FreezingHaltsTheAttackAndThawingResumesIt) {
    // Placed right at the elements, so it attacks at once without walking first.
    Monster* monster = standingMonster(*_battle, "leggie", 1, Element::POSITION);
    RefPtr<MonsterNode> view = addView(monster);
    Sprite* sprite = spriteOf(view);
    advance(0.3f);
    ASSERT_TRUE(monster->isAttacking());
    EXPECT_GE(shownFrame(sprite, "monsters/leggie_attack_"), 0);
    EXPECT_TRUE(played("monster_leggie_attack"));

    // The same number is passed to _unfreeze() below, which ends this freeze.
    monster->_freeze(7);
    // Gives the view time to see the freeze before the frame is noted; half a second later it must
    // still be the same one.
    advance(0.1f);
    const int halted = shownFrame(sprite, "monsters/leggie_attack_");
    advance(0.5f);
    EXPECT_EQ(shownFrame(sprite, "monsters/leggie_attack_"), halted);

    monster->_unfreeze(7);
    std::set<int> frames;
    for (int i = 0; i < 30; ++i) {
        advance(DT);
        frames.insert(shownFrame(sprite, "monsters/leggie_attack_"));
    }
    // The attack goes on after thawing without falling back to another animation in between.
    EXPECT_EQ(frames.count(-1), 0u);
    EXPECT_GE(frames.size(), 4u);
}

TEST_F(MonsterNodeTest, CamouflageFadesTheMonsterOutAndBackIn) {
    // Splash camouflages between 0.67 and 0.45 screen widths: from 0.3 s to 2.5 s at this speed.
    Monster* monster = BattleTestSeam::addMonster(*_battle, "splash", 3, 0.7f);
    BattleTestSeam::setSpeed(monster, 0.1f);
    BattleTestSeam::setHealth(monster, 1000, 1000);
    RefPtr<MonsterNode> view = addView(monster);
    Sprite* sprite = spriteOf(view);

    // At 0.25 s the monster stands at 0.675, just before the range. After 2.35 s it is at 0.465,
    // still inside, and after 4.15 s at 0.285, well past the fade back.
    advance(0.25f);
    EXPECT_EQ(sprite->getOpacity(), 255);
    advance(2.1f);
    ASSERT_TRUE(monster->isCamouflaged());
    EXPECT_EQ(sprite->getOpacity(), 0);
    advance(1.8f);
    ASSERT_FALSE(monster->isCamouflaged());
    EXPECT_EQ(sprite->getOpacity(), 255);
}

TEST_F(MonsterNodeTest, AnAtomSplitsAndWalksOnAsAnAtomsplitter) {
    Monster* monster = standingMonster(*_battle, "atom", 2, 0.7f);
    RefPtr<MonsterNode> view = addView(monster);
    Sprite* sprite = spriteOf(view);
    advance(0.2f);

    // Damage equal to the full health would kill another kind; an atom transforms and stays in the
    // battle.
    monster->_reduceHealth(monster->getHealth());
    ASSERT_TRUE(monster->isTransformed());
    // Two frames because the view looks at the health only every second one.
    advance(2 * DT);
    EXPECT_GE(shownFrame(sprite, "monsters/atom_die_"), 0);
    EXPECT_TRUE(played("monster_atom_die"));
    advance(0.5f);
    EXPECT_GE(shownFrame(sprite, "monsters/atomsplitter_walk_"), 0);
    EXPECT_TRUE(view->getParent());
}

// A kill pays out with particles and sounds only in the player's own, running battle; the
// opponent's mirror also dies in place.
TEST_F(MonsterNodeTest, DeathPlaysRewardsWhereTheyAreEarnedAndRemovesTheView) {
    struct Case {
        const char* name;
        bool mirror;
        bool finished;
        bool rewards;
        bool slides;
    };
    // The order matters: the second case finishes the battle that the first one needs running. The
    // mirror case gets a battle of its own.
    const Case cases[] = {{"own", false, false, true, true},
                          {"finished", false, true, false, true},
                          {"mirror", true, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sounds of the previous case would otherwise count for this one.
        _audio.calls.clear();
        Battle* battle = c.mirror ? emptyBattle(true) : _battle;
        Monster* monster = BattleTestSeam::addMonster(*battle, "leggie", 1, 0.6f);
        BattleTestSeam::setHealth(monster, 1000, 1000);
        RefPtr<MonsterNode> view = addView(monster, battle);
        Sprite* sprite = spriteOf(view);
        advance(0.5f);
        if (c.finished) {
            battle->multiplayerFinish(true);
            advance(4 * DT);
        }
        Node* effects = _scene->getLayer("effects");
        // Coins of an earlier case may still be in the layer, so the difference is what counts.
        const int coinsBefore = countSpritesShowing(effects, "ui/coin");

        // The walking action serves as a marker: as long as the same action runs under this tag,
        // the view has not reacted to the kill.
        engine::Action* walking = sprite->getActionByTag(0);
        monster->_reduceHealth(monster->getHealth());
        advance(DT);
        // Health is read every second frame; a kill seen a frame late has one step less of walking.
        int walkedSteps = 2;
        if (sprite->getActionByTag(0) == walking) {
            advance(DT);
            walkedSteps = 1;
        }
        const float start = sprite->getPositionX();
        advance(DT);
        ASSERT_GE(shownFrame(sprite, "monsters/leggie_die_"), 0);
        const int coins = countSpritesShowing(effects, "ui/coin") - coinsBefore;
        EXPECT_EQ(coins, c.rewards ? monster->getNumCoinsForDestroying() : 0);
        EXPECT_EQ(played("monster_leggie_die"), c.rewards);
        const bool coinSound = played("coins_var_1") || played("coins_var_2") || played("coins_var_3");
        EXPECT_EQ(coinSound, c.rewards);

        advance(0.6f);
        // The corpse slides ten frames' worth of the monster's speed on.
        const float slide = -10.0f * width() * static_cast<float>(walkedSteps) * DT * monster->getSpeed();
        EXPECT_NEAR(sprite->getPositionX() - start, c.slides ? slide : 0.0f, 0.5f);
        // The sprite disappears first, while the view stays in the layer for about another second
        // before removing itself.
        EXPECT_FALSE(sprite->isVisible());
        EXPECT_TRUE(view->getParent());
        advance(1.1f);
        EXPECT_FALSE(view->getParent());
    }
}

TEST_F(MonsterNodeTest, SukkubusAuraCyclesItsFramesAndFadesAwayWithTheMonster) {
    Monster* monster = standingMonster(*_battle, "sukkubus", 1, 0.7f);
    RefPtr<MonsterNode> view = addView(monster);
    // The aura lives in a layer of its own and not under the view, so it has to follow the monster
    // and be removed separately.
    Node* layer = _scene->getLayer("sukkubus_effects");
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    Node* aura = layer->getChildren().at(0);
    EXPECT_EQ(aura->getOpacity(), 0);

    advance(2.1f);
    EXPECT_EQ(aura->getOpacity(), 255);
    const engine::Size& size = view->getContentSize();
    // The aura keeps a fixed offset from the view: 1 % of its width to the left and 35 % of its
    // height down.
    EXPECT_FLOAT_EQ(aura->getPositionX(), view->getPositionX() - 0.01f * size.width);
    EXPECT_FLOAT_EQ(aura->getPositionY(), view->getPositionY() - 0.35f * size.height);
    ASSERT_EQ(aura->getChildrenCount(), 2u);

    // The first aura sprite moves on by two frames after each blink: 0, 2, 4, 1, ...
    auto* first = static_cast<Sprite*>(aura->getChildren().at(0));
    std::vector<int> frames;
    for (int i = 0; i < 200; ++i) {
        const int frame = shownFrame(first, "monsters/sukkubus_effect_");
        // Records changes only, so the length of a blink does not matter. With five frames and
        // steps of two, 4 leads to 1, then 3, then 0.
        if (frames.empty() || frames.back() != frame) frames.push_back(frame);
        advance(DT);
    }
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 4), (std::vector<int>{4, 1, 3, 0}));

    monster->_reduceHealth(monster->getHealth());
    advance(0.7f);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(MonsterNodeTest, ShotsOfAShootingKindFollowTheModel) {
    Monster* monster = standingMonster(*_battle, "spike", 0, 0.6f);
    RefPtr<MonsterNode> view = addView(monster);
    bool sawShots = false;
    for (int i = 0; i < 90; ++i) {
        advance(DT);
        // Lets the view catch up with the last tick, or the number of shots could differ by one.
        viewFrame();
        const std::vector<float>& shots = monster->getAttackingShotPositions();
        sawShots = sawShots || !shots.empty();
        // The body comes first, the shots after it.
        ASSERT_EQ(view->getChildrenCount(), shots.size() + 1);
        ASSERT_EQ(countSpritesShowing(view, "monsters/spike_shot"), static_cast<int>(shots.size()));
        for (size_t s = 0; s < shots.size(); ++s) {
            // Shots are children of the view while the model gives screen fractions, so the view's
            // position is taken off. The shift of 0.3 of the view's width is part of the expected
            // placement.
            EXPECT_NEAR(view->getChildren().at(s + 1)->getPositionX(),
                        width() * shots[s] - view->getPositionX() + 0.3f * view->getContentSize().width,
                        0.01f);
        }
    }
    // Makes sure the loop has compared real shots; with none at all it would pass without checking
    // a position.
    EXPECT_TRUE(sawShots);
}

TEST_F(MonsterNodeTest, ABossRunsOffAndReturnsOnItsNewPathway) {
    // Every tenth level ends with a boss.
    Battle* battle = emptyBattle(false, 10);
    Monster* boss = BattleTestSeam::addBoss(*battle, 1);
    BattleTestSeam::setPosition(boss, 0.8f);
    RefPtr<MonsterNode> view = addView(boss, battle);
    Node* body = view->getChildren().at(0);
    Sprite* sprite = spriteOf(view);
    EXPECT_FLOAT_EQ(body->getScale(), 1.35f);
    advance(0.2f);

    // One point more than a quarter of the base health, which is enough to send the boss to
    // another pathway.
    boss->_reduceHealth(boss->getBaseHealth() / 4 + 1);
    ASSERT_TRUE(boss->isChangingPathwayAsBoss());
    advance(2.0f);
    EXPECT_TRUE(sprite->isFlippedX());
    // The body moves inside the view: a local offset of one screen width takes the boss out of
    // sight, facing the other way.
    EXPECT_FLOAT_EQ(body->getPositionX(), width());

    // Together with the 2 s above this ends 0.2 s after the change of pathway should be over.
    advance(Monster::CHANGING_PATHWAY_TIME_AS_BOSS - 1.8f);
    ASSERT_FALSE(boss->isChangingPathwayAsBoss());
    EXPECT_FALSE(sprite->isFlippedX());
    // The body is back at its origin and the view itself has moved to the height of the new
    // pathway.
    EXPECT_EQ(body->getPosition(), engine::Vec2());
    EXPECT_EQ(view->getPositionY(), static_cast<float>(_scene->getPathwayPosition(boss->getPathway())));
}

TEST_F(MonsterNodeTest, EverythingRunsOnTheBattleObjectsActionManagerAlone) {
    Monster* monster = standingMonster(*_battle, "sukkubus", 2, 0.7f);
    RefPtr<MonsterNode> view = addView(monster);
    engine::ActionManager* manager = _scene->getBattleObjectsActionManager();
    EXPECT_EQ(view->getScheduler(), _scene->getBattleObjectsScheduler());
    Node* aura = _scene->getLayer("sukkubus_effects")->getChildren().at(0);

    // The engine's own clock moves nothing of the monster.
    engine::ActionManager* engineManager = engine::Director::getInstance()->getActionManager();
    // A second's worth of updates on the engine's own manager. An action started there by mistake
    // would change one of the states checked next.
    for (int i = 0; i < 60; ++i) engineManager->update(DT);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(shownFrame(spriteOf(view), "monsters/sukkubus_walk_"), 0);
    EXPECT_EQ(aura->getChildrenCount(), 0u);

    advance(0.2f);
    EXPECT_TRUE(view->isVisible());
    EXPECT_GT(shownFrame(spriteOf(view), "monsters/sukkubus_walk_"), 0);
    // Counts the visited nodes so that the check cannot pass on a nearly empty tree: view, body,
    // sprite, health bar, aura and its two sprites make seven.
    int nodes = 0;
    const auto check = [&](Node* node) {
        ++nodes;
        EXPECT_EQ(node->getActionManager(), manager);
    };
    // The aura hangs in another layer, so walking the view's tree does not reach it and it gets a
    // walk of its own.
    forEachNode(view, check);
    forEachNode(aura, check);
    EXPECT_GE(nodes, 7);
}
