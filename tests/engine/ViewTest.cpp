// Show-all mapping of the design area onto the frame, and which touches the view accepts.
#include <gtest/gtest.h>

#include <vector>

#include "RecordingRenderer.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Touch.h"
#include "engine/View.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

// One row of the table. The two points name the same spot, once in frame pixels and once in design
// units, whose y axes run in opposite directions.
struct ShowAllCase {
    const char* name;
    Size frame;
    Size design;
    // The smaller of frame width / design width and frame height / design height, so that the
    // whole design area fits.
    float scale;
    // The scaled design area, centred: a 1200 wide frame with a 960 wide design at scale 1 leaves
    // (1200 - 960) / 2 = 120 on each side.
    Rect viewport;    // frame pixels, y up
    Vec2 framePoint;  // y down
    Vec2 designPoint;
};

// In the last row 2048 / 1136 = 1.803 is smaller than 1536 / 640 = 2.4, so the width decides. The
// height becomes 640 x 1.803 = 1153.80 and the rest is split into two borders of 191.10. In the
// taller frame, y 320 from the top is 1280 - 320 = 960 from the bottom, and less the border of 320
// that gives design y 640.
const ShowAllCase SHOW_ALL_CASES[] = {
    {"same aspect, half size", {480, 320}, {960, 640}, 0.5f, {0, 0, 480, 320}, {0, 320}, {0, 0}},
    {"same aspect, top right", {480, 320}, {960, 640}, 0.5f, {0, 0, 480, 320}, {480, 0}, {960, 640}},
    {"wider frame: side borders", {1200, 640}, {960, 640}, 1.0f, {120, 0, 960, 640}, {120, 640}, {0, 0}},
    {"wider frame, centre", {1200, 640}, {960, 640}, 1.0f, {120, 0, 960, 640}, {600, 320}, {480, 320}},
    {"taller frame: top and bottom borders",
     {960, 1280},
     {960, 640},
     1.0f,
     {0, 320, 960, 640},
     {960, 320},
     {960, 640}},
    {"upscaled 16:9 design on 4:3",
     {2048, 1536},
     {1136, 640},
     2048.0f / 1136,
     {0, 191.0986f, 2048, 1153.8028f},
     {1024, 768},
     {568, 320}},
};

// The Director's own view, reset for each test by the engine fixture.
class ViewTest : public EngineTest {
protected:
    View* view() { return Director::getInstance()->getView(); }
};

TEST_F(ViewTest, ShowAllScalesUniformlyAndCentres) {
    for (const ShowAllCase& c : SHOW_ALL_CASES) {
        SCOPED_TRACE(c.name);
        view()->setFrameSize(c.frame.width, c.frame.height);
        view()->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::SHOW_ALL);
        EXPECT_NEAR(view()->getScaleX(), c.scale, 1e-4f);
        EXPECT_FLOAT_EQ(view()->getScaleY(), view()->getScaleX());
        const Rect viewport = view()->getViewportRect();
        EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, 1e-3f);
        EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, 1e-3f);
        EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 1e-3f);
        EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 1e-3f);
        Vec2 mapped = view()->convertFramePointToDesign(c.framePoint.x, c.framePoint.y);
        EXPECT_NEAR(mapped.x, c.designPoint.x, 1e-3f);
        EXPECT_NEAR(mapped.y, c.designPoint.y, 1e-3f);
        // The borders lie outside the design area, so with SHOW_ALL all of it stays visible and
        // its origin is zero.
        EXPECT_EQ(view()->getVisibleSize(), c.design);
        EXPECT_EQ(view()->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.design);
    }
}

TEST_F(ViewTest, NoBorderCropsAndExactFitStretches) {
    view()->setFrameSize(1200, 640);
    view()->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    // NO_BORDER takes the larger ratio: 1200 / 960 = 1.25 against 640 / 640 = 1.
    EXPECT_FLOAT_EQ(view()->getScaleX(), 1.25f);
    // At scale 1.25 the frame height shows only 640 / 1.25 = 512 design units. The missing 128 are
    // cut equally at top and bottom, so the visible part starts at y 64.
    EXPECT_EQ(view()->getVisibleSize(), Size(960, 512));
    EXPECT_EQ(view()->getVisibleOrigin(), Vec2(0, 64));
    view()->setDesignResolutionSize(960, 640, ResolutionPolicy::EXACT_FIT);
    // EXACT_FIT gives each axis its own ratio, so nothing is cut, no border remains and the
    // picture is stretched sideways.
    EXPECT_FLOAT_EQ(view()->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(view()->getScaleY(), 1.0f);
    EXPECT_EQ(view()->getViewportRect(), Rect(0, 0, 1200, 640));
}

TEST_F(ViewTest, TouchesOnTheBordersAreIgnoredAndIdsFollowArrival) {
    view()->setFrameSize(1200, 640);
    view()->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    std::vector<std::pair<int, Vec2>> began;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.emplace_back(t->getId(), t->getLocation());
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 0);

    intptr_t ids[] = {500, 501, 502};
    // The viewport starts at x 120, so 60 misses it. The others map to 600 - 120 = 480 and 1000 -
    // 120 = 880, and frame y 640 and 0 become design y 0 and 640.
    float xs[] = {60, 600, 1000};  // the first is on the left border
    float ys[] = {100, 640, 0};
    view()->handleTouchesBegin(3, ids, xs, ys);
    ASSERT_EQ(began.size(), 2u);
    // The ignored touch used up no id: the first accepted finger gets 0 although it came second in
    // the arrays.
    EXPECT_EQ(began[0], std::make_pair(0, Vec2(480, 0)));
    EXPECT_EQ(began[1], std::make_pair(1, Vec2(880, 640)));

    // Lifting touch 0 frees its id for the next finger.
    view()->handleTouchesEnd(1, &ids[1], &xs[1], &ys[1]);
    intptr_t next = 503;
    view()->handleTouchesBegin(1, &next, &xs[1], &ys[1]);
    // The finger at x 1000 is still down with id 1, so the new one gets the freed 0 and not 2.
    EXPECT_EQ(began.back().first, 0);
    view()->cancelAllTouches();
    EXPECT_EQ(view()->getActiveTouchCount(), 0u);
}

TEST_F(ViewTest, DensityAndLanguageAreKept) {
    view()->setDensity(320);
    view()->setLanguageCode("de");
    EXPECT_FLOAT_EQ(view()->getDensity(), 320);
    EXPECT_EQ(view()->getLanguageCode(), "de");
}

}  // namespace
