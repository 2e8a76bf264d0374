// vorn::Button on the real engine headless: touches through the view, feedback, locks and callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/View.h"
#include "vorn/Button.h"

using engine::Director;
using engine::Node;
using vorn::Button;

namespace {

// Frame and design size are equal, so the view scales by 1 and a touch needs only its y flipped:
// design (100, 110) goes in as frame (100, 90). With unequal sizes touch() would have to scale x
// and y too.
constexpr float SIDE = 200.0f;  // frame and design size: frame y = SIDE - design y
// Six steps make the 0.1 s of the scale animation. So step(10), about 0.167 s, runs past its end,
// and step(3), 0.05 s, stops halfway.
constexpr float STEP = 1.0f / 60.0f;

// One scene with one button at (100, 100) whose content is 40 x 20 (zone x 80..120, y 90..110), and
// a catch-all listener behind it that records the touches nobody in front claimed.
class ButtonTest : public ::testing::Test {
protected:
    // The purge comes first so that each test gets a new Director, with no scene, listener or
    // finger left from an earlier one. The closing step() runs one frame with the scene and
    // listener in place before the test body begins.
    void SetUp() override {
        Director::purge();
        Director* director = Director::getInstance();
        director->getView()->setFrameSize(SIDE, SIDE);
        director->getView()->setDesignResolutionSize(SIDE, SIDE, engine::ResolutionPolicy::SHOW_ALL);
        _scene = engine::Scene::create();
        director->runWithScene(_scene);
        _behind = engine::EventListenerTouchOneByOne::create();
        // The id recorded is the one the view assigned, not the raw id passed to touch(). The
        // first finger down gets 0, whatever its raw id is.
        _behind->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            unclaimed.push_back(touch->getId());
            return true;
        };
        // Priority 100 places this listener behind the button, so a touch the button claims and
        // swallows does not reach unclaimed.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(_behind, 100);
        step();
    }
    // The callbacks of the button and of the listener write to this fixture's vectors, so the
    // Director is purged while the fixture still exists.
    void TearDown() override { Director::purge(); }

    // Every callback appends to the one events list, so a test can check the order across action,
    // press and hover callbacks and not just that each one ran. The caller gets a borrowed
    // pointer: the parent keeps the button alive.
    Button* makeButton(const vorn::ButtonPressBehaviour& behaviour, Node* parent = nullptr) {
        Node* content = Node::create();
        content->setContentSize(engine::Size(40, 20));
        Button* button = Button::create([this] { events.push_back("action"); }, content, behaviour, 1);
        button->setPosition(100, 100);
        button->registerOnPressAndOnRelease(
            [this] { events.push_back("press"); },
            [this](bool inside) { events.push_back(inside ? "release(in)" : "release(out)"); });
        button->registerOnHoverAndOnUnhover([this] { events.push_back("hover"); },
                                            [this] { events.push_back("unhover"); });
        (parent != nullptr ? parent : _scene)->addChild(button);
        return button;
    }
    Button* scaleButton() { return makeButton(Button::createScalePressBehaviour(0.1f, 1.1f)); }

    // Passes a fixed time to the main loop instead of reading a clock, so the animation state
    // after n frames is the same on every machine.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(STEP);
    }
    enum Phase { BEGIN, MOVE, END, CANCEL };
    // Sends one finger through the view, as the platform would. MOVE, END and CANCEL must repeat
    // the raw id of their BEGIN, because the view finds the finger by it.
    static void touch(Phase phase, intptr_t raw, float x, float y) {
        intptr_t ids[] = {raw};
        float xs[] = {x};
        float ys[] = {SIDE - y};
        engine::View* view = Director::getInstance()->getView();
        switch (phase) {
            case BEGIN:
                view->handleTouchesBegin(1, ids, xs, ys);
                break;
            case MOVE:
                view->handleTouchesMove(1, ids, xs, ys);
                break;
            case END:
                view->handleTouchesEnd(1, ids, xs, ys);
                break;
            case CANCEL:
                view->handleTouchesCancel(1, ids, xs, ys);
                break;
        }
    }
    // Returns the events since the last call and leaves the list empty, so each expectation covers
    // just the touches made after the previous one.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::vector<int> unclaimed;
    engine::Scene* _scene = nullptr;
    engine::EventListenerTouchOneByOne* _behind = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(ButtonTest, PressSlideOutSlideInAndLift) {
    Button* button = scaleButton();
    // Hover and press are separate signals: hover follows the finger in and out of the zone, while
    // press lasts from touch down to release.
    touch(BEGIN, 7, 100, 100);
    EXPECT_EQ(takeEvents(), (Events{"hover", "press"}));
    step(10);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), 1.1f);

    // x = 130 is beyond the zone's right edge at 120. Leaving ends the hover and lets the button
    // shrink, but there is no release yet: the button still follows this finger.
    touch(MOVE, 7, 130, 100);
    EXPECT_EQ(takeEvents(), (Events{"unhover"}));
    touch(MOVE, 7, 140, 100);
    EXPECT_TRUE(takeEvents().empty()) << "moving outside changes nothing";
    step(10);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), 1.0f);

    // Just inside the corner at (120, 110). Coming back gives a new hover but no second press,
    // since the press was still going on.
    touch(MOVE, 7, 119, 109);
    EXPECT_EQ(takeEvents(), (Events{"hover"}));
    touch(MOVE, 7, 110, 95);
    EXPECT_TRUE(takeEvents().empty());
    // The action runs first, before the button's own unhover and release callbacks.
    touch(END, 7, 110, 95);
    EXPECT_EQ(takeEvents(), (Events{"action", "unhover", "release(in)"}));
    step(10);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), 1.0f);
    EXPECT_FALSE(button->isTouching());
    EXPECT_TRUE(unclaimed.empty()) << "the button swallowed its touch";
}

TEST_F(ButtonTest, LiftOutsideOrCancelFiresNoAction) {
    scaleButton();
    touch(BEGIN, 1, 100, 100);
    touch(MOVE, 1, 150, 100);
    // Drops hover, press and unhover, so that the next check sees what the lift alone adds.
    takeEvents();
    touch(END, 1, 150, 100);
    EXPECT_EQ(takeEvents(), (Events{"release(out)"})) << "no second release feedback";

    touch(BEGIN, 1, 85, 92);
    touch(CANCEL, 1, 85, 92);
    EXPECT_EQ(takeEvents(), (Events{"hover", "press", "action", "unhover", "release(in)"}))
        << "a cancelled touch inside ends like a lift";
}

TEST_F(ButtonTest, SecondAndThirdFingers) {
    Button* button = scaleButton();
    // Raw finger 10 stays down to the end of the test, holding view id 0, so every later touch
    // here counts as an additional finger.
    touch(BEGIN, 10, 10, 10);    // finger 0 rests elsewhere
    touch(BEGIN, 11, 100, 100);  // finger 1 on the button
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(unclaimed, (std::vector<int>{0, 1})) << "without a check the second finger passes on";
    // The lift frees view id 1, which raw fingers 12 and 13 then get in turn.
    touch(END, 11, 100, 100);

    bool allow = false;
    // The lambda captures allow by reference and is asked again at a new touch, so setting the
    // flag later takes effect without registering the check again.
    button->setAllowMultitouchCheck([&allow] { return allow; });
    touch(BEGIN, 12, 100, 100);
    EXPECT_TRUE(takeEvents().empty());
    touch(END, 12, 100, 100);
    allow = true;
    touch(BEGIN, 13, 100, 100);
    EXPECT_EQ(takeEvents(), (Events{"hover", "press"}));
    // Raw finger 13 still holds the button as id 1. This one goes to the listener behind, although
    // the check returns true.
    touch(BEGIN, 14, 105, 100);  // third finger: id 2
    EXPECT_TRUE(takeEvents().empty());
    // Raw fingers 10, 11, 12 and 14 in order. Raw 13 is absent because the button claimed it.
    EXPECT_EQ(unclaimed, (std::vector<int>{0, 1, 1, 2}));
}

TEST_F(ButtonTest, LocksDuringAPress) {
    Button* button = scaleButton();
    touch(BEGIN, 1, 100, 100);
    takeEvents();
    // Locking ends the running press at once: the release reports outside although the finger is
    // still on the button, and no action runs.
    button->lock(5);
    EXPECT_EQ(takeEvents(), (Events{"unhover", "release(out)"}));
    EXPECT_TRUE(button->isLocked());
    touch(END, 1, 100, 100);
    EXPECT_TRUE(takeEvents().empty()) << "the lift after the lock does nothing";

    button->lock(5);
    EXPECT_TRUE(takeEvents().empty()) << "a held id changes nothing, not even on release";
    button->lock(3);
    EXPECT_EQ(takeEvents(), (Events{"release(out)"})) << "a new id releases even an idle button";
    // Id 7 is not held, so unlocking it changes nothing. After 5 goes, 3 is still held, and one
    // remaining id is enough to keep the button locked.
    button->unlock(7);
    button->unlock(5);
    EXPECT_TRUE(button->isLocked());
    // A locked button does not claim the touch, so the listener behind gets it, with id 0 because
    // raw finger 1 has lifted.
    touch(BEGIN, 2, 100, 100);
    touch(END, 2, 100, 100);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(unclaimed, (std::vector<int>{0}));

    button->unlock(3);
    EXPECT_FALSE(button->isLocked());
    touch(BEGIN, 3, 100, 100);
    touch(END, 3, 100, 100);
    EXPECT_EQ(takeEvents(), (Events{"hover", "press", "action", "unhover", "release(in)"}));

    button->lock(1);
    button->lock(2);
    button->removeAllLocks();
    EXPECT_FALSE(button->isLocked());
}

TEST_F(ButtonTest, UnlockRemovesTheLastEqualId) {
    Button* button = scaleButton();
    button->lock(4);
    button->lock(6);
    // Locks are matched by id, not by order: 4 was set first and goes first, and 6 keeps the
    // button locked.
    button->unlock(4);
    EXPECT_TRUE(button->isLocked());
    button->unlock(6);
    EXPECT_FALSE(button->isLocked());
}

TEST_F(ButtonTest, InvisibleParentClaimsNothing) {
    Node* parent = Node::create();
    _scene->addChild(parent);
    makeButton(Button::createScalePressBehaviour(0.1f, 1.1f), parent);
    // The parent alone is hidden and the button's own flag stays visible, so the touch test has to
    // look at the ancestors as well.
    parent->setVisible(false);
    touch(BEGIN, 1, 100, 100);
    touch(END, 1, 100, 100);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(unclaimed, (std::vector<int>{0}));
}

// Zone edges are factors of the content size. With 40 x 20 content, 0.5 reaches 20 x 10 from the
// centre (80..120, 90..110) and 1.0 reaches 40 x 20 (60..140, 80..120). A parent scale of 2 with
// 0.5 gives that same larger zone, so (139, 119) is inside and (100, 121) is not.
TEST_F(ButtonTest, TouchZoneInWorldSpace) {
    struct Case {
        const char* name;
        float zone;         // the zone is (-zone, zone, -zone, zone)
        float parentScale;  // the button's parent is scaled about (100, 100)
        float x, y;
        bool claimed;
    };
    const Case cases[] = {
        {"default edge is inclusive", 0.5f, 1, 120, 110, true},
        {"default just outside", 0.5f, 1, 121, 100, false},
        {"doubled zone reaches twice as far", 1.0f, 1, 139, 119, true},
        {"doubled zone ends at twice the size", 1.0f, 1, 141, 100, false},
        {"doubled zone left and below", 1.0f, 1, 61, 81, true},
        {"scaled parent", 0.5f, 2, 139, 119, true},
        {"scaled parent outside", 0.5f, 2, 100, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        parent->setScale(c.parentScale);
        _scene->addChild(parent);
        Button* button = makeButton(Button::createEmptyPressBehaviour(), parent);
        // The parent already stands at (100, 100). Keeping the position from makeButton would add
        // to it and move the zone away from the touches.
        button->setPosition(0, 0);
        button->setTouchZone(-c.zone, c.zone, -c.zone, c.zone);
        // For a factor of 0.5 this is Rect(-20, -10, 40, 20), in the button's own space and so
        // independent of the parent's scale.
        EXPECT_EQ(button->getContentBox(), engine::Rect(-40 * c.zone, -20 * c.zone, 80 * c.zone, 40 * c.zone))
            << "scene snapshots report the zone";
        step();
        touch(BEGIN, 1, c.x, c.y);
        touch(END, 1, c.x, c.y);
        // The empty press behaviour shows nothing, but the registered callbacks still run, so any
        // event at all means that the touch was claimed.
        EXPECT_EQ(!takeEvents().empty(), c.claimed);
        // Takes this case's button off the scene; otherwise it would share the spot with the next
        // one and could take its touch.
        parent->removeFromParent();
        step();
    }
}

TEST_F(ButtonTest, ReleaseDuringTheScaleAnimationJumpsToThePressedScale) {
    Button* button = scaleButton();
    touch(BEGIN, 1, 100, 100);
    step(3);
    const float midway = button->getContainer()->getScale();
    EXPECT_GT(midway, 1.0f);
    EXPECT_LT(midway, 1.1f);
    // The lift comes halfway through the growth. The scale is set to the full 1.1 at once, and the
    // shrink to 1.0 starts from there.
    touch(END, 1, 100, 100);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), 1.1f);
    step(2);
    EXPECT_LT(button->getContainer()->getScale(), 1.1f);
    step(10);
    EXPECT_FLOAT_EQ(button->getContainer()->getScale(), 1.0f);
}

TEST_F(ButtonTest, ContentChangeShowsThePressedContent) {
    // Duration 0 swaps the two contents, while 0.15 fades the pressed one in. The 20 steps last
    // about 0.33 s, enough for either.
    for (float duration : {0.0f, 0.15f}) {
        SCOPED_TRACE(duration);
        Node* pressed = Node::create();
        Button* button = makeButton(Button::createContentChangePressBehaviour(pressed, duration));
        // Creating the button already puts the pressed node into its container, hidden, so a press
        // has just to show it.
        EXPECT_EQ(pressed->getParent(), button->getContainer());
        EXPECT_FALSE(pressed->isVisible());
        touch(BEGIN, 1, 100, 100);
        step(20);
        EXPECT_TRUE(pressed->isVisible());
        EXPECT_EQ(pressed->getOpacity(), 255);
        EXPECT_EQ(button->getContent()->isVisible(), duration != 0.0f)
            << "a fade keeps the content underneath";
        touch(END, 1, 100, 100);
        step(20);
        EXPECT_FALSE(pressed->isVisible());
        EXPECT_TRUE(button->getContent()->isVisible());
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, ListenerOnlyWhileOnTheScene) {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The fixture's own listener is in this count already, so the checks compare with it instead
    // of with fixed numbers.
    const size_t before = dispatcher->getListenerCount();
    Node* content = Node::create();
    content->setContentSize(engine::Size(40, 20));
    int fired = 0;
    Button* button = Button::create([&fired] { ++fired; }, content, Button::createEmptyPressBehaviour(), 1);
    // This reference keeps the button alive while it has no parent, before addChild and after
    // removeFromParent. The release() at the end balances it.
    button->retain();
    button->setPosition(100, 100);
    touch(BEGIN, 1, 100, 100);
    touch(END, 1, 100, 100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(dispatcher->getListenerCount(), before);

    _scene->addChild(button);
    EXPECT_EQ(dispatcher->getListenerCount(), before + 1);
    touch(BEGIN, 1, 100, 100);
    touch(END, 1, 100, 100);
    EXPECT_EQ(fired, 1);

    button->removeFromParent();
    EXPECT_EQ(dispatcher->getListenerCount(), before);
    touch(BEGIN, 1, 100, 100);
    touch(END, 1, 100, 100);
    EXPECT_EQ(fired, 1);
    // trigger() runs the action directly, without a touch and even when the button is off the
    // scene.
    button->trigger();
    EXPECT_EQ(fired, 2);
    button->release();
}

TEST_F(ButtonTest, ForceReleaseAndUnregisteredCallbacks) {
    Button* button = scaleButton();
    button->forceRelease();
    EXPECT_EQ(takeEvents(), (Events{"release(out)"})) << "on release even when not pressed";
    touch(BEGIN, 1, 100, 100);
    // Ends the press without the action. The finger is still down, and its later lift finds
    // nothing left to release.
    button->forceRelease();
    EXPECT_EQ(takeEvents(), (Events{"hover", "press", "unhover", "release(out)"}));
    touch(END, 1, 100, 100);
    EXPECT_TRUE(takeEvents().empty());

    // The action was given to create(), apart from these two pairs, so it still runs once they are
    // gone.
    button->unregisterOnPressAndOnRelease();
    button->unregisterOnHoverAndOnUnhover();
    touch(BEGIN, 2, 100, 100);
    touch(END, 2, 100, 100);
    EXPECT_EQ(takeEvents(), (Events{"action"}));
}

}  // namespace
