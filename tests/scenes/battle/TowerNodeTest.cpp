// The tower view on the built art: placement, the wind-up frames, shots and explosions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementNodeTestSupport.h"
#include "battle/Element.h"
#include "battle/Tower.h"
#include "scenes/battle/TowerNode.h"
#include "vorn/NodeHelpers.h"

namespace {

using battle_view_test::WIDTH;

// Drives a battle model and its tower view together and compares what the sprites show with values
// worked out from the model. The fixture puts a view on the scene's "objects" layer and identifies
// the displayed wind-up picture by looking it up in the sprite frame cache. Tests alternate
// advance, which runs frames, with direct calls on the model. The order matters: the view draws
// the state from before the model's tick, so a frame without a tick is run wherever sprites must
// catch up with the model.
class TowerNodeTest : public BattleViewTest {
protected:
    // Returns null when the view can't be created, and then adds nothing to the layer, so callers
    // assert on the result before using it.
    TowerNode* createView(const std::string& name) {
        TowerNode* view = TowerNode::create(_battle.get(), _battle->getTower(name), _scene);
        if (view) _scene->getLayer("objects")->addChild(view);
        return view;
    }
    static engine::Sprite* sprite(TowerNode* view) {
        return static_cast<engine::Sprite*>(view->getChildByName("sprite"));
    }
    // Index of the attack frame the tower shows, -1 for none of them.
    static int attackFrame(TowerNode* view, const std::string& name) {
        auto* cache = engine::SpriteFrameCache::getInstance();
        // The loop has no bound of its own: it ends at the first number without a cached frame.
        // The frames must therefore be numbered from 0 without gaps.
        for (int i = 0;; ++i) {
            engine::SpriteFrame* frame =
                cache->getSpriteFrameByName("towers/" + name + "_attack_" + std::to_string(i));
            if (!frame) return -1;
            if (sprite(view)->isFrameDisplayed(frame)) return i;
        }
    }
};

TEST_F(TowerNodeTest, BlueStandsAboveTheTopPathwayAndVioletBelowTheBottomOne) {
    const float pathway = pathwayHeight();
    TowerNode* blue = createView("blue");
    TowerNode* violet = createView("violet");
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(violet, nullptr);
    for (TowerNode* view : {blue, violet}) {
        EXPECT_NEAR(vorn::getNodeWorldHeight(sprite(view)), 1.04f * pathway, 0.01f);
        EXPECT_NEAR(view->getContentSize().height, 1.04f * pathway, 0.01f);
        EXPECT_NEAR(view->getPositionX(), 0.85f * view->getContentSize().width, 0.01f);
        EXPECT_EQ(attackFrame(view, view == blue ? "blue" : "violet"), 0);
    }
    // Both towers stand one pathway height outside the field: blue above pathway 0, violet below
    // pathway 3.
    EXPECT_EQ(blue->getPositionY(), _scene->getPathwayPosition(0) + pathway);
    EXPECT_EQ(violet->getPositionY(), _scene->getPathwayPosition(3) - pathway);
}

TEST_F(TowerNodeTest, WindsUpThroughTheAttackFramesInTheLastHalfSecond) {
    TowerNode* view = createView("blue");
    ASSERT_NE(view, nullptr);
    Tower* tower = _battle->getTower("blue");
    int frames = 0;
    while (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("towers/blue_attack_" +
                                                                         std::to_string(frames)))
        ++frames;
    // Frame 0 is the resting picture, so a wind-up needs at least one frame beyond it.
    ASSERT_GE(frames, 2);

    // Frames shown while the cooldown runs down to until (the view looks before the model moves).
    auto runDownTo = [&](float until) {
        std::vector<int> windUp;
        // Stops at the first shot, at the wanted cooldown, or after 600 frames so that a tower
        // that never fires can't hang the test.
        for (int frame = 0; frame < 600 && tower->getShots().empty() && tower->getCooldown() > until;
             ++frame) {
            // Read before the frame is drawn, because this is the value the view sees; the tick
            // below changes it.
            const float cooldown = tower->getCooldown();
            advance(1, false);
            if (cooldown > 0.5f) {
                EXPECT_EQ(attackFrame(view, "blue"), 0) << "cooldown " << cooldown;
            } else {
                windUp.push_back(attackFrame(view, "blue"));
            }
            _battle->tick(battle_view_test::STEP);
        }
        return windUp;
    };
    // Checks the samples from the given index on: past the resting frame and never stepping back.
    // A frame may repeat, since several samples can fall on one picture.
    auto expectClimbing = [](const std::vector<int>& windUp, size_t from) {
        for (size_t i = from; i < windUp.size(); ++i) {
            EXPECT_GE(windUp[i], 1) << i;
            if (i > from) {
                EXPECT_GE(windUp[i], windUp[i - 1]) << i;
            }
        }
    };

    standingMonster(*_battle, "pinkie", 1, 0.5f);
    const std::vector<int> first = runDownTo(0.25f);
    ASSERT_GE(first.size(), 10u);
    expectClimbing(first, 0);

    // The target gone, the cooldown stands still and the tower rests mid-way.
    BattleTestSeam::removeAllMonsters(*_battle);
    advance(3);
    // The cooldown stopped near 0.25, inside the last half second, so it is the missing target and
    // not the time that brings the resting frame back.
    EXPECT_EQ(attackFrame(view, "blue"), 0);

    standingMonster(*_battle, "pinkie", 1, 0.5f);
    const std::vector<int> second = runDownTo(0.0f);
    ASSERT_FALSE(tower->getShots().empty());
    ASSERT_GE(second.size(), 10u);
    // The first sample is drawn before the model has ticked with the new monster, so the tower
    // still rests. The climb is therefore checked from index 1.
    EXPECT_EQ(second.front(), 0);
    expectClimbing(second, 1);
    EXPECT_EQ(second.back(), frames - 1);
    // The cooldown restarted: at rest again.
    advance(1, false);
    EXPECT_EQ(attackFrame(view, "blue"), 0);
}

TEST_F(TowerNodeTest, ShotsFlyFromTheMuzzleToTheTargetsPathwayAndExplode) {
    TowerNode* view = createView("violet");
    ASSERT_NE(view, nullptr);
    Tower* tower = _battle->getTower("violet");
    Monster* target = standingMonster(*_battle, "pinkie", 1, 0.6f);
    // Two shots in one frame: two sprites, one sound.
    tower->_shoot(target);
    // Shooting directly bypasses the cooldown, which would otherwise keep two shots from starting
    // together.
    tower->_shoot(target);
    advance(1);
    std::vector<engine::Sprite*> shots = spritesShowing("tower_shots", "towers/shot");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(timesPlayed("tower_shot"), 1);
    const float muzzleY = view->getPositionY() + 0.5f * view->getContentSize().height;
    const float width = view->getContentSize().width;
    EXPECT_NEAR(shots[0]->getPositionX(), WIDTH * Element::POSITION + 0.4f * width, 0.01f);
    EXPECT_NEAR(shots[0]->getPositionY(), muzzleY, 0.01f);
    EXPECT_EQ(shots[0]->getScale(), sprite(view)->getScale());

    advance(12);
    // One frame without a model tick lets the sprite reach the position that is read from the
    // model next.
    advance(1, false);
    const float position = tower->getShots()[0].position;
    // Share of the way flown, from 0 at the tower to 1 at the target's 0.6. Height is blended with
    // it: at t = 0.25 the shot is at three quarters of the muzzle height plus one quarter of the
    // target height.
    const float t = (position - Element::POSITION) / (0.6f - Element::POSITION);
    const float targetY = _scene->getPathwayPosition(1) - 0.2f * pathwayHeight();
    EXPECT_NEAR(shots[0]->getPositionX(), WIDTH * position + 0.4f * width, 0.01f);
    EXPECT_NEAR(shots[0]->getPositionY(), (1 - t) * muzzleY + t * targetY, 0.01f);

    // Fly on until the model reports the hit: one explosion per shot, at the target.
    std::vector<bool> splashes;
    for (int frame = 0; frame < 120 && splashes.empty(); ++frame) {
        advance(1);
        // Both shots started in the same frame towards the same target, so they finish together
        // and one pass collects both flags.
        for (const Tower::Shot& shot : tower->getShots()) {
            if (shot.done) splashes.push_back(shot.splash);
        }
    }
    ASSERT_EQ(splashes.size(), 2u);
    advance(1, false);
    std::vector<engine::Sprite*> explosions = spritesShowing("tower_shots", "towers/explode");
    ASSERT_EQ(explosions.size(), 2u);
    const float scale = sprite(view)->getScale();
    for (size_t i = 0; i < explosions.size(); ++i) {
        EXPECT_NEAR(explosions[i]->getPositionX(), WIDTH * 0.6f + 0.4f * width, 0.01f);
        EXPECT_NEAR(explosions[i]->getPositionY(), targetY, 0.01f);
        // A splash hit is drawn 4 times as wide and 3 times as high as a plain one, relative to
        // the tower's own scale. Pairing by index relies on the explosions being listed in the
        // order of the shots.
        EXPECT_FLOAT_EQ(explosions[i]->getScaleX(), (splashes[i] ? 4.0f : 1.0f) * scale);
        EXPECT_FLOAT_EQ(explosions[i]->getScaleY(), (splashes[i] ? 3.0f : 1.0f) * scale);
    }
    // The explosion plays once and goes; the finished shots' sprites went with the shots.
    advance(30);
    EXPECT_TRUE(spritesShowing("tower_shots", "towers/explode").empty());
    EXPECT_TRUE(spritesShowing("tower_shots", "towers/shot").empty());
}

}  // namespace
