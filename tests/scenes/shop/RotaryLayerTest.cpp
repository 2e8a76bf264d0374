// The shop's page wheel on the real engine headless: layout, drags, snapping, previews, arrows, storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ItemDataTestSupport.h"
#include "player/Player.h"
#include "scenes/shop/RotaryLayer.h"
#include "scenes/shop/ShopItems.h"
#include "vorn/Button.h"
#include "vorn/TweenNode.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using engine::Vec2;
using shop_pages_test::ShopPagesTest;

namespace {

// Tests the wheel that carries the shop's pages, with simulated touches on a 1024 x 768 screen
// whose middle height is this constant. Each test sets the scene stub's flags or the stored page,
// creates a layer, and drags, taps or calls it. It then waits for the snap to end and reads the
// angle, the page name and the page number on disk. The store outlives a layer, so a new wheel
// starts on the page the last one saved.
constexpr float CENTRE_Y = 384.0f;

class RotaryLayerTest : public ShopPagesTest {
protected:
    // n pages "p0" ... with one tappable 200 x 100 button each, and 40 x 30 previews.
    RotaryLayer* createLayer(int n) {
        std::vector<Node*> pages;
        std::vector<Node*> previews;
        _pages.clear();
        for (int i = 0; i < n; ++i) {
            Node* page = Node::create();
            page->setName("p" + std::to_string(i));
            vorn::TweenNode* content = vorn::TweenNode::create();
            // The empty content gets a size by hand, which gives the button an area to hit without
            // any art.
            content->setContentSize(engine::Size(200.0f, 100.0f));
            // The index is captured by value, so each button reports its own page even after the
            // loop has ended.
            page->addChild(vorn::Button::create([this, i] { _taps.push_back(i); }, content,
                                                vorn::Button::createEmptyPressBehaviour(), 4));
            pages.push_back(page);
            _pages.push_back(page);
            Node* preview = Node::create();
            preview->setContentSize(engine::Size(40.0f, 30.0f));
            previews.push_back(preview);
        }
        RotaryLayer* layer = RotaryLayer::create(&_scene, pages, previews);
        _sceneRoot->addChild(layer);
        step();
        return layer;
    }

    // A horizontal drag through the screen's middle in equal moves, one frame apart; with rest,
    // the finger stays still before it lifts.
    static void drag(float fromX, float toX, int moves, bool rest, intptr_t finger = 1) {
        // Every move gets its own frame, so the wheel sees a steady speed: 200 units in 10 moves
        // are 20 a frame. Positions are worked out from the start point and so end exactly on toX.
        // Resting adds 10 frames without movement before the finger lifts.
        touchDown(fromX, CENTRE_Y, finger);
        step();
        for (int k = 1; k <= moves; ++k) {
            touchMove(fromX + (toX - fromX) * static_cast<float>(k) / static_cast<float>(moves), CENTRE_Y,
                      finger);
            step();
        }
        if (rest) wait(0.15f);
        touchUp(toX, CENTRE_Y, finger);
        step();
    }

    // The fallback is 999 because small numbers of either sign are real pages: -1 is page 1 and 0
    // is the first page.
    int storedPage() const {
        const engine::VariantMap entries = _store.entriesOnDisk();
        const auto it = entries.find(RotaryLayer::SHOP_PAGE_KEY);
        return it == entries.end() ? 999 : it->second.asInt();
    }

    std::vector<int> _taps;
    // The pages of the layer created last.
    std::vector<Node*> _pages;
};

}  // namespace

TEST_F(RotaryLayerTest, PagesSitOnTheWheelAndFadeTowardsTheSides) {
    RotaryLayer* layer = createLayer(8);
    // Each page takes 0.9 screen widths of the rim, so eight pages give a circumference of 7372.8
    // and a radius of about 1173. The angle between pages is 360 / 8 = 45 degrees.
    const float radius = 8.0f * 0.9f * 1024.0f / 6.2831853f;
    EXPECT_NEAR(layer->getRadius(), radius, 1e-2f);
    EXPECT_FLOAT_EQ(layer->getPageAngle(), 45.0f);

    const std::vector<Node*>& pages = _pages;
    ASSERT_EQ(pages.size(), 8u);
    const Vec2 top = pages[0]->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(top.x, 512.0f, 1e-2f);
    EXPECT_NEAR(top.y, CENTRE_Y, 1e-2f);
    EXPECT_GE(pages[0]->getOpacity(), 254) << "cos(-90 degrees) is not exactly 0 in floats";
    EXPECT_FLOAT_EQ(pages[0]->getScale(), 1.0f);
    // Its neighbours are still nodes on screen but faded out; those further along are hidden.
    for (int i : {1, 7}) {
        EXPECT_TRUE(pages[i]->isVisible()) << i;
        EXPECT_EQ(pages[i]->getOpacity(), 0) << i;
        EXPECT_FLOAT_EQ(pages[i]->getScale(), 0.75f) << i;
    }
    EXPECT_NEAR(pages[1]->getRotation3D().y, -30.0f, 1e-3f);
    for (int i : {2, 3, 4, 5, 6}) EXPECT_FALSE(pages[i]->isVisible()) << i;

    // The preview row: centred right of the help button, the current page's preview large and opaque.
    const std::vector<vorn::Button*>& previews = layer->getPreviewButtons();
    ASSERT_EQ(previews.size(), 8u);
    // The row is centred in what is left between 90 units on the left and 320 on the right: 90 +
    // 614 / 2 = 397. The 140 added below is 3.5 preview widths of 40, the outermost place in a
    // centred row of eight.
    const float rowX = 90.0f + (1024.0f - 90.0f - 320.0f) / 2.0f;
    EXPECT_NEAR(previews[3]->convertToWorldSpace(Vec2::ZERO).x, rowX + 140.0f, 1e-3f);
    // A margin of 20 plus half the preview height of 30.
    EXPECT_NEAR(layer->getPreviewRow()->getPositionY(), 20.0f + 15.0f, 1e-3f);
    Node* current = previews[0]->getContent();
    EXPECT_FLOAT_EQ(current->getScale(), 1.5f);
    EXPECT_EQ(current->getOpacity(), 255);
    EXPECT_FLOAT_EQ(previews[1]->getContent()->getScale(), 1.0f);
    EXPECT_EQ(previews[1]->getContent()->getOpacity(), 127);

    ASSERT_NE(layer->getLeftArrowButton(), nullptr);
    ASSERT_NE(layer->getRightArrowButton(), nullptr);
    // The arrows mirror each other about the middle of the screen.
    EXPECT_FLOAT_EQ(layer->getLeftArrowButton()->getPositionX(),
                    1024.0f - layer->getRightArrowButton()->getPositionX());
    EXPECT_FLOAT_EQ(layer->getLeftArrowButton()->getPositionY(), CENTRE_Y);
    if (shop_pages_test::ATLASES.areBuilt()) {
        EXPECT_NEAR(layer->getLeftArrowButton()->getContentSize().width, 0.065f * 1024.0f, 1e-3f);
    }
}

TEST_F(RotaryLayerTest, ReleaseSnapsToThePageTheDragWasHeadingFor) {
    struct Case {
        float distance;
        int moves;
        bool rest;
        float expected;
    };
    // Measured as an arc on the wheel's radius, 200 units are about 9.8 degrees and 600 about
    // 29.3. Halfway to the next page is 22.5, so a rested finger falls back in one case and moves
    // on in the other, while a flick turns the page in spite of the short way.
    const Case cases[] = {
        {-200.0f, 10, false, -45.0f},  // a flick goes on to the next page
        {-200.0f, 10, true, 0.0f},     // a finger that rested settles on the nearest page
        {200.0f, 10, false, 45.0f},
        {-600.0f, 10, true, -45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.rest ? " resting" : " flicked"));
        // Without this the next wheel would start on the page saved by the case before, and the
        // expected angles count from page 0.
        vorn::Storage::clear("");
        RotaryLayer* layer = createLayer(8);
        drag(700.0f, 700.0f + c.distance, c.moves, c.rest);
        EXPECT_FALSE(layer->isDragging());
        EXPECT_TRUE(layer->isSnapping());
        wait(RotaryLayer::SNAP_DURATION);
        EXPECT_FALSE(layer->isSnapping());
        EXPECT_NEAR(layer->getRotationAngle(), c.expected, 1e-3f);
        // The stored number is the angle in page steps, sign included: -45 degrees is saved as -1
        // and 45 as 1.
        EXPECT_EQ(storedPage(), static_cast<int>(std::lround(c.expected / 45.0f)));
        EXPECT_NE(std::find(_scene.calls.begin(), _scene.calls.end(), "hide"), _scene.calls.end());
        layer->removeFromParent();
        _scene.calls.clear();
    }
}

TEST_F(RotaryLayerTest, OnlyADragBeyondTheThresholdTakesThePressFromAPageButton) {
    RotaryLayer* layer = createLayer(8);
    // The slide of 30 units here still taps while the 100 units below do not, so the threshold has
    // to lie between the two.
    drag(512.0f, 542.0f, 3, false);
    EXPECT_EQ(_taps, std::vector<int>{0}) << "a small slide is still a tap";
    wait(RotaryLayer::SNAP_DURATION);
    EXPECT_NEAR(layer->getRotationAngle(), 0.0f, 1e-3f);

    drag(512.0f, 412.0f, 5, false);
    // The list is not cleared in between, so a second tap would show up as another entry.
    EXPECT_EQ(_taps, std::vector<int>{0}) << "the drag released the button";
    wait(RotaryLayer::SNAP_DURATION);
    EXPECT_NEAR(layer->getRotationAngle(), -45.0f, 1e-3f);
}

TEST_F(RotaryLayerTest, PreviewsArrowsAndNamesTurnToTheirPage) {
    RotaryLayer* layer = createLayer(8);
    const Vec2 preview = layer->getPreviewButtons()[3]->convertToWorldSpace(Vec2::ZERO);
    touchDown(preview.x, preview.y);
    step();
    touchUp(preview.x, preview.y);
    step();
    EXPECT_TRUE(played("button"));
    EXPECT_EQ(_scene.calls, std::vector<std::string>{"hide"});
    wait(RotaryLayer::SNAP_DURATION);
    // Page 3 lies three steps of 45 degrees along, and turning to later pages makes the angle
    // negative.
    EXPECT_NEAR(layer->getRotationAngle(), -135.0f, 1e-3f);
    EXPECT_TRUE(layer->isSnappedToPage("p3"));
    EXPECT_FALSE(layer->isSnappedToPage("p2"));
    EXPECT_FALSE(layer->isSnappedToPage("nowhere"));
    EXPECT_EQ(storedPage(), -3);
    EXPECT_FLOAT_EQ(layer->getPreviewButtons()[3]->getContent()->getScale(), 1.5f);

    layer->getRightArrowButton()->trigger();
    wait(RotaryLayer::SNAP_DURATION);
    EXPECT_TRUE(layer->isSnappedToPage("p4"));
    layer->getLeftArrowButton()->trigger();
    wait(RotaryLayer::SNAP_DURATION);
    layer->getLeftArrowButton()->trigger();
    wait(RotaryLayer::SNAP_DURATION);
    EXPECT_TRUE(layer->isSnappedToPage("p2"));

    // An unknown name is ignored and starts no movement.
    layer->snapToPage("nowhere");
    EXPECT_FALSE(layer->isSnapping());
    // Page 7 lies one page the other way round: the wheel takes the short way there.
    layer->snapToPage("p7");
    wait(RotaryLayer::SNAP_DURATION);
    EXPECT_TRUE(layer->isSnappedToPage("p7"));
    // Turning to a page by name saves the negative of its index, even when the wheel went the
    // other way round. A drag that reaches the same page from page 0 saves 1; both numbers mean
    // page 7.
    EXPECT_EQ(storedPage(), -7);
}

TEST_F(RotaryLayerTest, TheStoredPageIsShownWhenTheShopIsBuiltAgain) {
    RotaryLayer* first = createLayer(8);
    first->snapToPage("p6");
    wait(RotaryLayer::SNAP_DURATION);
    first->removeFromParent();
    step();

    // Reopening makes the new wheel depend on what reached the disk.
    _store.reopen();
    RotaryLayer* again = createLayer(8);
    EXPECT_TRUE(again->isSnappedToPage("p6"));
    EXPECT_FALSE(again->isSnappedToPage("p0"));

    // A stored page beyond the wheel still lands on one of its pages.
    vorn::Storage::write(RotaryLayer::SHOP_PAGE_KEY, engine::Variant(11));
    RotaryLayer* beyond = createLayer(8);
    // The stored number is negated and wrapped to the eight pages: -11 + 16 = 5.
    EXPECT_TRUE(beyond->isSnappedToPage("p5"));
}

TEST_F(RotaryLayerTest, TouchesAreRefusedWhileSomethingElseHasTheScreen) {
    struct Case {
        const char* what;
        bool modal;
        bool tutorial;
        int pages;
    };
    const Case cases[] = {
        {"popup", true, false, 8}, {"tutorial", false, true, 8}, {"one page", false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are set before the drag. With neither flag and eight pages, this flick of 300
        // units would turn the wheel.
        _scene.modalPopup = c.modal;
        _scene.tutorial = c.tutorial;
        RotaryLayer* layer = createLayer(c.pages);
        drag(700.0f, 400.0f, 10, false);
        EXPECT_FALSE(layer->isSnapping());
        EXPECT_FLOAT_EQ(layer->getRotationAngle(), 0.0f);
        layer->removeFromParent();
    }
    RotaryLayer* single = createLayer(1);
    // A single page leaves nothing to turn to, so previews and arrows are not created, and callers
    // have to expect null arrows.
    EXPECT_TRUE(single->getPreviewButtons().empty());
    EXPECT_EQ(single->getLeftArrowButton(), nullptr);
    EXPECT_TRUE(single->isSnappedToPage("p0"));
}

TEST_F(RotaryLayerTest, ASecondFingerTurnsTheWheelOnlyWhileTheHelpIsHeld) {
    // The store is not cleared between the two runs, so the order matters: the run without help
    // leaves the wheel on page 0, where the second has to start.
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "help held" : "no help");
        _scene.helpShown = help;
        RotaryLayer* layer = createLayer(8);
        // The first finger stays down near the corner during the whole drag, which is made by
        // finger 2.
        touchDown(60.0f, 60.0f, 1);
        step();
        drag(700.0f, 400.0f, 10, false, 2);
        touchUp(60.0f, 60.0f, 1);
        wait(RotaryLayer::SNAP_DURATION);
        EXPECT_NEAR(layer->getRotationAngle(), help ? -45.0f : 0.0f, 1e-3f);
        layer->removeFromParent();
    }
}

TEST_F(RotaryLayerTest, TapsReachTheUpgradeButtonsOfTheShownPage) {
    if (!shop_pages_test::ATLASES.areBuilt()) GTEST_SKIP() << "the buttons take their size from the art";
    // The profile has to be stored before the items are built; level 3 is high enough to open the
    // ice page.
    storeProfile(3, 1000, 0);
    ShopItems items(&_scene);
    std::vector<Node*> pages;
    std::vector<Node*> previews;
    items.buildPages(3, pages, previews);
    RotaryLayer* layer = RotaryLayer::create(&_scene, pages, previews);
    _sceneRoot->addChild(layer);
    // The wheel starts on another page, so the ice page has to be turned to the front before its
    // buttons can be touched.
    layer->snapToPage("element_ice");
    wait(RotaryLayer::SNAP_DURATION);

    // Asked for after the snap, because the button's place on screen moves with the wheel.
    const Vec2 button =
        items.getItemParts("element_ice_damage")->at("button")->convertToWorldSpace(Vec2::ZERO);
    touchDown(button.x, button.y);
    step();
    touchUp(button.x, button.y);
    step();
    // One upgrade at 51 coins shows that the touch passed through the wheel to the button, and
    // exactly once.
    EXPECT_EQ(Player::getInstance()->getNumCoins(), 1000 - 51);
    EXPECT_EQ(_store.entriesOnDisk().at("element_ice_damage").asInt(), 2);
    EXPECT_TRUE(layer->isSnappedToPage("element_ice")) << "a tap does not turn the wheel";
}
