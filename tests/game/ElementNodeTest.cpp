// The element view on the built art: placement, tiles, health bar, shots, the shot trigger and death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ElementNodeTestSupport.h"
#include "battle/Element.h"
#include "scenes/battle/ElementNode.h"
#include "vorn/NodeHelpers.h"

namespace {

using battle_view_test::TILES_LEVEL;
using battle_view_test::WIDTH;

// Checks the on-screen view of a battle element against the model element it shows. Each test
// builds a view on the fixture's scene, changes the model directly or through the battle, lets
// time pass, and then compares node positions, frames and recorded sounds with the model's state.
// Views, model and audio recording are shared through the fixture, so the number of sounds is
// counted from the last clearing of the recorded calls. Tiles and shots live in scene layers of
// their own, outside the view's node, and are looked up there.
const char* const ELEMENTS[] = {"ice", "nature", "fire", "stone"};

// Adds view creation and node lookup to BattleViewTest, which supplies the scene, the model
// battle, the audio recording and the advancing of time.
class ElementNodeTest : public BattleViewTest {
protected:
    // Uses the fixture's battle unless another one is passed, as the opponent mirror test does. A
    // failed creation skips the layer and returns null, so callers assert on the result before
    // using it.
    ElementNode* createView(const std::string& name, Battle* battle = nullptr) {
        Battle* owner = battle ? battle : _battle.get();
        ElementNode* view = ElementNode::create(owner, owner->getElement(name), _scene);
        if (view) _scene->getLayer("objects")->addChild(view);
        return view;
    }
    // The body node lies between the view and its sprite: bobbing moves the body, recoil moves the
    // sprite inside it, and tests can check the two apart.
    static engine::Sprite* sprite(ElementNode* view) {
        return static_cast<engine::Sprite*>(view->getChildByName("body")->getChildByName("sprite"));
    }
    static engine::Node* healthBar(ElementNode* view) {
        return view->getChildByName("health_back")->getChildByName("health_bar");
    }
};

// Sizes are expected as multiples of the pathway height, and horizontal offsets as multiples of
// the element's resulting width, so the checks don't depend on the pixel size of the art.
TEST_F(ElementNodeTest, BodyHealthBarAndTilesArePlacedFromThePathwayGeometry) {
    const float pathway = pathwayHeight();
    const float tileWidth = std::trunc(0.05f * WIDTH);
    // The index doubles as the pathway number, so the order of ELEMENTS matters: ice is expected
    // on pathway 0 and stone on pathway 3.
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(ELEMENTS[index]);
        // Views from earlier rounds stay in the scene and their tiles with them, so the check is
        // for one more child than before, not for a fixed number.
        const size_t tilesBefore = _scene->getLayer("element_tiles")->getChildrenCount();
        ElementNode* view = createView(ELEMENTS[index]);
        ASSERT_NE(view, nullptr);
        const float width = view->getContentSize().width;
        EXPECT_NEAR(vorn::getNodeWorldHeight(sprite(view)), 1.04f * pathway, 0.01f);
        EXPECT_NEAR(view->getContentSize().height, 1.04f * pathway, 0.01f);
        // 16:9 gives the aspect factor 1: the element stands 0.2 of its width further right.
        EXPECT_NEAR(view->getPositionX(), 1.05f * width, 0.01f);
        EXPECT_EQ(view->getPositionY(), static_cast<float>(_scene->getPathwayPosition(index)));
        engine::Node* back = view->getChildByName("health_back");
        EXPECT_NEAR(back->getPositionX(), -0.7f * width, 0.01f);
        EXPECT_NEAR(vorn::getNodeWorldHeight(back), 0.8f * 1.04f * pathway, 0.01f);

        engine::Node* layer = _scene->getLayer("element_tiles");
        ASSERT_EQ(layer->getChildrenCount(), tilesBefore + 1);
        // The newest child of the layer is the tile row that this round's view has just added.
        engine::Node* tiles = layer->getChildren().back();
        const float left = view->getPositionX() + width / 2;
        EXPECT_NEAR(tiles->getPositionX(), left, 0.01f);
        EXPECT_EQ(tiles->getPositionY(), view->getPositionY());
        // The part of the row behind the element is rounded up to whole tiles so that no gap is
        // left at the screen's edge. With a tile width of 50 and left at 120, 120 / 50 = 2.4 gives
        // 3 tiles, reaching 30 past the edge.
        const int leftCount = static_cast<int>(std::ceil(left / tileWidth));
        ASSERT_EQ(tiles->getChildrenCount(), static_cast<size_t>(TILES_LEVEL + leftCount));
        // Both extremes start at the opposite side of the screen, so the tiles themselves decide
        // the result.
        float leftmost = WIDTH;
        float rightmost = 0.0f;
        int ends = 0;
        for (size_t k = 0; k < tiles->getChildrenCount(); ++k) {
            auto* tile = static_cast<engine::Sprite*>(tiles->getChildren().at(k));
            leftmost = std::min(leftmost, tile->convertToWorldSpace(engine::Vec2()).x);
            rightmost = std::max(rightmost,
                                 tile->convertToWorldSpace(engine::Vec2(tile->getContentSize().width, 0)).x);
            const bool end = shows(tile, std::string("elements/") + ELEMENTS[index] + "_tile_end");
            ends += end;
            // The end tile comes first, then every second tile is mirrored.
            EXPECT_EQ(end, k == 0);
            // Tiles 2, 4, 6 and so on are mirrored; tile 0 is even too, but as the end piece it
            // must keep its direction.
            EXPECT_EQ(tile->isFlippedX(), k > 0 && k % 2 == 0) << "tile " << k;
        }
        EXPECT_EQ(ends, 1);
        // From the screen's left edge to the element's tiles in front of it (tiles overlap by a texel).
        EXPECT_LE(leftmost, 0.0f);
        // The tolerance allows one texel of overlap, at the row's scale, for each of the
        // TILES_LEVEL tiles.
        EXPECT_NEAR(rightmost, left + TILES_LEVEL * tileWidth, TILES_LEVEL * tiles->getScaleX());
    }
}

// The bar must match the remaining health after each step, while the alerts are counted once per
// case, after its last step.
TEST_F(ElementNodeTest, HealthBarFollowsDamageAndAlertsOnceOnEachThreshold) {
    struct Case {
        const char* element;
        std::vector<float> healthSteps;  // fractions of the base health, one damage step each
        int alerts1;
        int alerts2;
    };
    // Together the cases place the first threshold between 0.4 and 0.6 of the base health and the
    // second between 0.2 and 0.4. Nature's second step stays between the two and must not repeat
    // the first alert.
    const Case cases[] = {
        {"ice", {0.6f}, 0, 0},
        {"nature", {0.45f, 0.4f}, 1, 0},
        // Straight past both thresholds: only the urgent alert.
        {"fire", {0.2f}, 0, 1},
        {"stone", {0.45f, 0.25f, 0.1f}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The count must start at zero for each element, since the recording runs on through the
        // whole test.
        _audio.calls.clear();
        ElementNode* view = createView(c.element);
        ASSERT_NE(view, nullptr);
        Element* element = _battle->getElement(c.element);
        const int base = element->getBaseHealth();
        for (float fraction : c.healthSteps) {
            // The steps name the health to be left, but the model takes damage, hence the
            // difference. With a base of 1000, nature's steps 0.45 and 0.4 become damage of 550
            // and then 50.
            element->_reduceHealth(element->getHealth() - static_cast<int>(std::lround(fraction * base)));
            advance(20);
            EXPECT_NEAR(healthBar(view)->getScaleY(), static_cast<float>(element->getHealth()) / base, 1e-3f);
            // The bar shrinks in height alone; its width must stay untouched.
            EXPECT_EQ(healthBar(view)->getScaleX(), 1.0f);
        }
        EXPECT_EQ(timesPlayed("element_health_alert_1"), c.alerts1);
        EXPECT_EQ(timesPlayed("element_health_alert_2"), c.alerts2);
    }
}

TEST_F(ElementNodeTest, EachShotOfTheModelHasASpriteThatGrowsAsItLeaves) {
    ElementNode* view = createView("ice");
    ASSERT_NE(view, nullptr);
    const float bodyScale = sprite(view)->getScale();
    Element* element = _battle->getElement("ice");
    // Shots are released straight from the model, without the battle's input or triggerShot(),
    // which shows that the sprites follow the model's list of shots.
    element->_release(-1, -1);
    element->_release(-1, -1);
    advance(1);
    std::vector<engine::Sprite*> shots = spritesShowing("element_shots", "elements/ice_shot");
    ASSERT_EQ(shots.size(), 2u);
    for (engine::Sprite* shot : shots) {
        EXPECT_NEAR(shot->getPositionX(), WIDTH * Element::POSITION, 0.01f);
        EXPECT_NEAR(shot->getScale(), 0.45f * bodyScale, 1e-4f);
        EXPECT_NEAR(shot->getPositionY(), view->getPositionY() - 0.16f * view->getContentSize().height,
                    0.01f);
        EXPECT_EQ(shot->getAnchorPoint(), engine::Vec2(0.25f, 0.5f));
    }
    advance(12);
    const float position = element->getShots()[0].position;
    // The full size is expected from position 0.2 on, so the scale check below means something
    // only if the shot has come that far. By then the scale has doubled, from 0.45 to 0.9 of the
    // body's.
    ASSERT_GE(position, 0.2f);
    advance(1, false);
    EXPECT_NEAR(shots[0]->getPositionX(), WIDTH * position, 0.01f);
    EXPECT_NEAR(shots[0]->getScale(), 0.9f * bodyScale, 1e-4f);

    // With nothing on the pathway the shots leave the screen and their sprites go with them.
    advance(60);
    // The sprites are looked up afresh here, because the pointers in shots must not be used once
    // the sprites have been removed.
    EXPECT_TRUE(element->getShots().empty());
    EXPECT_TRUE(spritesShowing("element_shots", "elements/ice_shot").empty());
}

TEST_F(ElementNodeTest, AcceptedShotLeavesAfterTheBattlesDelayWhileTheViewPlaysTheAttack) {
    ElementNode* view = createView("fire");
    ASSERT_NE(view, nullptr);
    Element* element = _battle->getElement("fire");
    // The battle has to accept the shot before the view is triggered: the battle decides when it
    // leaves, the view only plays along.
    ASSERT_EQ(_battle->apply(BattleInput::Shoot{Element::nameToIndex("fire")}),
              BattleInput::Refusal::ACCEPTED);
    view->triggerShot();
    EXPECT_TRUE(view->isPreparingShot());
    // The engine's own action manager leaves battle objects alone, and the shot waits for the battle.
    for (int i = 0; i < 30; ++i)
        engine::Director::getInstance()->getActionManager()->update(battle_view_test::STEP);
    EXPECT_TRUE(view->isPreparingShot());
    EXPECT_TRUE(element->getShots().empty());

    // The release is bracketed: after 5 the shot must still be pending, after 8 more it must be
    // out, and its sound belongs to the release, not to the trigger.
    advance(5);
    EXPECT_TRUE(view->isPreparingShot());
    EXPECT_TRUE(shows(sprite(view), "elements/fire_attack"));
    EXPECT_EQ(timesPlayed("element_shot_fire"), 0);
    advance(8);
    EXPECT_FALSE(view->isPreparingShot());
    EXPECT_EQ(element->getShots().size(), 1u);
    EXPECT_EQ(timesPlayed("element_shot_fire"), 1);
    // The recoil swings the sprite back, then the idle loop returns.
    EXPECT_LT(sprite(view)->getPositionX(), 0.0f);
    advance(40, false);
    EXPECT_NEAR(sprite(view)->getPositionX(), 0.0f, 1e-3f);
    EXPECT_TRUE(shows(sprite(view), "elements/fire_idle"));
    EXPECT_EQ(timesPlayed("element_shot_fire"), 1);
}

TEST_F(ElementNodeTest, DestroyedElementDiesStopsBobbingAndFadesItsBar) {
    ElementNode* view = createView("stone");
    ASSERT_NE(view, nullptr);
    Element* element = _battle->getElement("stone");
    advance(30);
    // Proves that the body was bobbing, without which its return to the origin further down would
    // show nothing.
    EXPECT_GT(view->getChildByName("body")->getPositionX(), 0.0f);
    ASSERT_EQ(_battle->apply(BattleInput::Shoot{element->getIndex()}), BattleInput::Refusal::ACCEPTED);
    view->triggerShot();
    // The element dies while its shot is still being prepared, so the shot must be dropped and
    // never reach the model's list.
    element->_reduceHealth(element->getHealth());
    advance(20);
    EXPECT_FALSE(view->isPreparingShot());
    advance(60);
    EXPECT_TRUE(shows(sprite(view), "elements/stone_die"));
    EXPECT_EQ(view->getChildByName("body")->getPosition(), engine::Vec2());
    EXPECT_EQ(view->getChildByName("health_back")->getOpacity(), 0);
    EXPECT_TRUE(element->getShots().empty());
    EXPECT_EQ(timesPlayed("element_die_stone"), 1);

    // After the battle has ended an element still dies on screen, but silently.
    _audio.calls.clear();
    ElementNode* other = createView("ice");
    ASSERT_NE(other, nullptr);
    // The battle must end before the damage is dealt, as the silence depends on that order. The
    // blow also carries the health past the alert thresholds, so the urgent alert is checked as
    // well.
    _battle->_finish(BattleOutcome::Lost);
    _battle->getElement("ice")->_reduceHealth(1000);
    advance(60);
    EXPECT_TRUE(shows(sprite(other), "elements/ice_die"));
    EXPECT_EQ(timesPlayed("element_die_ice"), 0);
    EXPECT_EQ(timesPlayed("element_health_alert_2"), 0);
}

TEST_F(ElementNodeTest, VenomShowsWhileTheElementIsWeakened) {
    ElementNode* view = createView("ice");
    ASSERT_NE(view, nullptr);
    Element* element = _battle->getElement("ice");
    // Striking a "water" monster weakens the element for its next shots.
    standingMonster(*_battle, "water", 0, 0.3f);
    element->_release(-1, -1);
    advance(50);
    ASSERT_TRUE(element->isWeakened());
    auto* venom = static_cast<engine::Sprite*>(view->getChildByName("venom"));
    ASSERT_NE(venom, nullptr);
    EXPECT_EQ(venom->getOpacity(), 255);
    EXPECT_FLOAT_EQ(venom->getScale(), 0.8f * sprite(view)->getScale());
    EXPECT_EQ(venom->getAnchorPoint(), engine::Vec2(1.0f, 1.0f));
    EXPECT_LT(venom->getRotation(), 3.0f);

    // The weakness is used up by shooting, so the loop keeps releasing shots until the model
    // reports its end.
    while (element->isWeakened()) {
        element->_release(-1, -1);
        advance(30);
    }
    // The venom fades before it is removed: here the node still exists, and after the next advance
    // it is looked up by name instead of through the old pointer.
    EXPECT_LT(venom->getOpacity(), 255);
    advance(30);
    EXPECT_EQ(view->getChildByName("venom"), nullptr);
}

TEST_F(ElementNodeTest, OpponentMirrorOnlyAnimatesItsShots) {
    Battle::setMultiplayerInitiated(true);
    Battle mirror(1, true);
    // The flag is static and would reach battles created later, so it is put back as soon as the
    // mirror exists.
    Battle::setMultiplayerInitiated(false);
    ASSERT_TRUE(mirror.isMultiplayerSynced());
    ElementNode* view = createView("nature", &mirror);
    ASSERT_NE(view, nullptr);
    view->triggerShot();
    advance(3, false);
    // Unlike the fire view above, the mirror's view shows the attack frame without a pending shot,
    // and neither a model shot nor a sound follows.
    EXPECT_FALSE(view->isPreparingShot());
    EXPECT_TRUE(shows(sprite(view), "elements/nature_attack"));
    EXPECT_TRUE(mirror.getElement("nature")->getShots().empty());
    EXPECT_EQ(timesPlayed("element_shot_nature"), 0);
    // The mirror goes before the scene does.
    view->removeFromParent();
}

}  // namespace
