// Touch and keyboard dispatch: priorities, claiming and swallowing, and listener changes during
// dispatch, driven through the View as the platform would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Touch.h"
#include "engine/View.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Serves as both the frame height and the design height, so converting y is a plain flip without
// scaling.
constexpr float FRAME_HEIGHT = 320;

// Touches enter through the View in frame pixels, exactly as the platform layer sends them.
class EventDispatcherTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        _view = Director::getInstance()->getView();
        // Equal frame and design sizes make one frame pixel one design unit, which lets the tests
        // compare touch locations exactly.
        _view->setFrameSize(480, FRAME_HEIGHT);
        _view->setDesignResolutionSize(480, FRAME_HEIGHT, ResolutionPolicy::SHOW_ALL);
        _dispatcher = Director::getInstance()->getEventDispatcher();
    }

    // Design coordinates in, frame pixels (y down) to the view.
    void send(const char* phase, intptr_t id, float x, float y) {
        // Design y points up and frame y points down: a design y of 20 is sent as 320 - 20 = 300,
        // and the view has to turn it back into 20. The id is the platform's own, which the view
        // maps to a small touch id.
        float fx = x;
        float fy = FRAME_HEIGHT - y;
        std::string p = phase;
        if (p == "began") {
            _view->handleTouchesBegin(1, &id, &fx, &fy);
        } else if (p == "moved") {
            _view->handleTouchesMove(1, &id, &fx, &fy);
        } else if (p == "ended") {
            _view->handleTouchesEnd(1, &id, &fx, &fy);
        } else {
            // Every phase string other than the three above ends up here, not only "cancelled".
            _view->handleTouchesCancel(1, &id, &fx, &fy);
        }
    }

    // A listener that logs "<name> <phase>" and claims the touch when told to.
    EventListenerTouchOneByOne* listener(const std::string& name, int priority, bool claim,
                                         bool swallow = false) {
        // The listener is registered before it is returned, and tests may still replace its
        // callbacks afterwards, because the dispatcher calls whatever is set when the event
        // arrives.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // name and claim are captured by value, as the callbacks run long after this function's
        // parameters are gone.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            _log.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { _log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { _log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { _log.push_back(name + " cancelled"); };
        _dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    using Log = std::vector<std::string>;
    View* _view = nullptr;
    EventDispatcher* _dispatcher = nullptr;
    Log _log;
};

// All three claim the touch but none swallows it, so it reaches each of them and the log shows the
// pure order: -5 first, then the two at 10 as they were added.
TEST_F(EventDispatcherTest, LowerPriorityFirstEqualPrioritiesInRegistrationOrder) {
    listener("a", 10, true);
    listener("b", -5, true);
    listener("c", 10, true);
    send("began", 1, 5, 5);
    EXPECT_EQ(_log, (Log{"b began", "a began", "c began"}));
}

// "refuses" has swallowing switched on too, but returns false from began, so the touch goes on.
// "swallows" claims it, which keeps it from "late" altogether; the later phases then go to the
// claimer alone.
TEST_F(EventDispatcherTest, SwallowingStopsAClaimedTouchButNotARefusedOne) {
    listener("refuses", 1, false, true);
    listener("swallows", 2, true, true);
    listener("late", 3, true);
    send("began", 1, 5, 5);
    send("moved", 1, 6, 6);
    send("ended", 1, 7, 7);
    EXPECT_EQ(_log, (Log{"refuses began", "swallows began", "swallows moved", "swallows ended"}));
}

TEST_F(EventDispatcherTest, OnlyListenersWhoseBeganReturnedTrueSeeTheRestOfTheTouch) {
    Vec2 start, previous, location;
    int touchId = -1;
    auto* claimer = listener("claimer", 1, true);
    // Replaces only the ended callback; began and moved still log through the helper's versions.
    claimer->onTouchEnded = [&](Touch* t, Event*) {
        _log.push_back("claimer ended");
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
        touchId = t->getId();
    };
    listener("refuser", 2, false);
    send("began", 42, 10, 20);
    send("moved", 42, 30, 40);
    send("ended", 42, 50, 60);
    EXPECT_EQ(_log, (Log{"claimer began", "refuser began", "claimer moved", "claimer ended"}));
    EXPECT_EQ(start, Vec2(10, 20));
    // The previous location is that of the last event before this one, the move to (30, 40), and
    // not the start of the touch.
    EXPECT_EQ(previous, Vec2(30, 40));
    EXPECT_EQ(location, Vec2(50, 60));
    EXPECT_EQ(touchId, 0) << "the first touch down is touch 0";

    _log.clear();
    send("moved", 42, 1, 1);  // already ended: unknown to the view
    send("began", 7, 1, 1);
    send("cancelled", 7, 1, 1);
    // The refuser is offered the new touch again, since a refusal holds for one touch only, but
    // having refused it hears nothing of the cancel.
    EXPECT_EQ(_log, (Log{"claimer began", "refuser began", "claimer cancelled"}));
}

TEST_F(EventDispatcherTest, TouchesAreTrackedSeparately) {
    auto* l = listener("l", 1, false);
    int claimedId = -1;
    // Claims by position: platform touch 1001 at x = 50 is refused and 1002 at x = 150 is claimed.
    // Both then move, but only the claimed one, touch 1, is reported.
    l->onTouchBegan = [&](Touch* t, Event*) {
        _log.push_back("began " + std::to_string(t->getId()));
        if (t->getLocation().x > 100) {
            claimedId = t->getId();
            return true;
        }
        return false;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { _log.push_back("moved " + std::to_string(t->getId())); };
    send("began", 1001, 50, 50);
    send("began", 1002, 150, 50);
    send("moved", 1001, 60, 50);
    send("moved", 1002, 160, 50);
    EXPECT_EQ(_log, (Log{"began 0", "began 1", "moved 1"}));
    EXPECT_EQ(claimedId, 1);
    // The view goes on tracking a touch that no listener claimed; both count as active because
    // neither has ended.
    EXPECT_EQ(_view->getActiveTouchCount(), 2u);
}

TEST_F(EventDispatcherTest, ListenersRemovedOrAddedDuringDispatchChangeOnlyLaterEvents) {
    // Declared before the remover's callback, which captures it by reference, and assigned only
    // once the second listener exists. The callback reads it at dispatch time, when it is set.
    EventListenerTouchOneByOne* victim = nullptr;
    auto* remover = listener("remover", 1, true);
    int removerCalls = 0;
    // remover is captured by copy and lives inside the callback's own storage. The dispatcher must
    // keep that storage alive until the call returns, even though the callback removes its own
    // listener.
    remover->onTouchBegan = [&, remover](Touch*, Event*) {
        ++removerCalls;
        _dispatcher->removeEventListener(remover);  // itself, while running
        _dispatcher->removeEventListener(victim);
        // Priority 0 would put it ahead of the remover, yet it must not see the touch being
        // dispatched.
        listener("added", 0, true);
        _log.push_back("remover began " + std::to_string(removerCalls));  // captures still valid
        return true;
    };
    victim = listener("victim", 2, true);
    AutoreleasePool::getInstance()->clear();  // only the dispatcher holds the listeners now

    send("began", 1, 5, 5);
    // A removal works at once: "victim" was still due for this very touch and gets nothing. An
    // addition waits for the next event.
    EXPECT_EQ(_log, (Log{"remover began 1"}));
    EXPECT_EQ(_dispatcher->getListenerCount(), 1u);
    // The remover returned true, but it is gone, and "added" never saw this touch begin, so the
    // end of it reaches nobody.
    send("ended", 1, 5, 5);
    EXPECT_EQ(_log.back(), "remover began 1") << "a removed listener gets nothing more";
    send("began", 2, 5, 5);
    EXPECT_EQ(_log.back(), "added began");
    EXPECT_EQ(removerCalls, 1);
}

TEST_F(EventDispatcherTest, CancellingAllTouchesFromInsideBeganIsSafe) {
    auto* canceller = listener("canceller", 1, true);
    const Touch* seen = nullptr;
    canceller->onTouchBegan = [&](Touch* touch, Event*) {
        _log.push_back("canceller began");
        // Kept only to ask about the claim by address later; the test doesn't read through it once
        // the callback has returned.
        seen = touch;
        _view->cancelAllTouches();
        // The touch has been cancelled by now but must stay readable until the callback ends, so
        // the dispatch has to keep it alive.
        _log.push_back("still at " + std::to_string(int(touch->getLocation().x)));
        return true;
    };
    listener("next", 2, true);
    send("began", 1, 5, 5);
    // No "canceller cancelled" appears, because the cancel comes before began has returned and so
    // before there is a claim. The true returned afterwards must not create one either.
    EXPECT_EQ(_log, (Log{"canceller began", "still at 5"})) << "a cancelled touch goes no further";
    EXPECT_EQ(_view->getActiveTouchCount(), 0u);
    EXPECT_FALSE(canceller->hasClaimed(seen)) << "no claim on a touch that is gone";
    // The view no longer knows this id, so the log stays at its two lines.
    send("ended", 1, 5, 5);
    EXPECT_EQ(_log.size(), 2u);
}

TEST_F(EventDispatcherTest, DisabledListenersAndADisabledDispatcherAreSkipped) {
    // Would come first, claim the touch and swallow it if it ran, so "on" seeing the touch proves
    // that it was passed over.
    auto* off = listener("off", 1, true, true);
    listener("on", 2, true);
    off->setEnabled(false);
    send("began", 1, 5, 5);
    send("ended", 1, 5, 5);
    EXPECT_EQ(_log, (Log{"on began", "on ended"}));
    _log.clear();
    _dispatcher->setEnabled(false);
    send("began", 2, 5, 5);
    EXPECT_TRUE(_log.empty());
}

TEST_F(EventDispatcherTest, RemovalByTypeAndAll) {
    listener("t", 1, true);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode, Event*) {};
    _dispatcher->addEventListenerWithFixedPriority(keys, 1);
    _dispatcher->addEventListenerWithFixedPriority(keys, 2);  // twice: ignored
    EXPECT_EQ(_dispatcher->getListenerCount(), 2u);
    _dispatcher->removeEventListenersForType(EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_EQ(_dispatcher->getListenerCount(), 1u);
    // Removing the touch listeners must leave the keyboard one registered.
    EXPECT_TRUE(keys->isRegistered());
    _dispatcher->removeAllEventListeners();
    EXPECT_EQ(_dispatcher->getListenerCount(), 0u);
    // The pointer is still good after the removal because the autorelease pool, not drained in
    // this test, holds the listener as well.
    EXPECT_FALSE(keys->isRegistered());
}

TEST_F(EventDispatcherTest, KeyboardListenersGetPressesAndReleasesAndMayStopPropagation) {
    auto* first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](KeyCode key, Event*) {
        _log.push_back("first pressed " + std::to_string(int(key)));
    };
    first->onKeyReleased = [&](KeyCode key, Event* event) {
        _log.push_back("first released " + std::to_string(int(key)));
        event->stopPropagation();
    };
    auto* second = EventListenerKeyboard::create();
    second->onKeyReleased = [&](KeyCode, Event*) { _log.push_back("second released"); };
    _dispatcher->addEventListenerWithFixedPriority(second, 2);
    _dispatcher->addEventListenerWithFixedPriority(first, 1);
    _view->handleKey(KeyCode::KEY_BACK, true);
    _view->handleKey(KeyCode::KEY_BACK, false);
    EXPECT_EQ(_log, (Log{"first pressed 6", "first released 6"}));
    _dispatcher->removeEventListener(first);
    _view->handleKey(KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ(_log.back(), "second released");
}

}  // namespace
