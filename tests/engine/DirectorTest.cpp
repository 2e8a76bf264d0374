// The Director's frame loop, scene replacement, animation state and camera projection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/View.h"

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::RecordingRenderer;

namespace {

// Logs enter and exit and its destruction.
class LoggingScene : public Scene {
public:
    // The log pointer is set before the scene can be entered, left or destroyed, because all three
    // write through it without a null check. autorelease() hands the creator's reference to the
    // pool, so a scene that nobody retains dies when the pool is next drained.
    static LoggingScene* create(std::vector<std::string>* log, const std::string& name) {
        auto* scene = new LoggingScene();
        scene->init();
        scene->_log = log;
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    // getName() still works here because the base class is destroyed only after this body has run.
    ~LoggingScene() override { _log->push_back("destroy " + getName()); }
    // Entering is logged after the base call and leaving before it, so the two lines enclose the
    // time in which the scene is fully entered.
    void onEnter() override {
        Scene::onEnter();
        _log->push_back("enter " + getName());
    }
    void onExit() override {
        _log->push_back("exit " + getName());
        Scene::onExit();
    }

private:
    std::vector<std::string>* _log = nullptr;
};

// Scenes log their life cycle into _log; purging first keeps the log alive while they die.
class DirectorTest : public EngineTest {
protected:
    void TearDown() override {
        Director::purge();  // scenes log into _log, which must outlive them
        EngineTest::TearDown();
    }
    std::vector<std::string> _log;
};

// Two frames are traced. The first starts "menu"; the second runs the scheduler, then swaps the
// scenes. "destroy menu" comes last, so the old scene must stay alive until the new one has
// entered.
TEST_F(DirectorTest, ReplaceSceneSwapsAfterTheUpdateAndFreesTheOldScene) {
    Director* director = Director::getInstance();
    director->runWithScene(LoggingScene::create(&_log, "menu"));
    EXPECT_EQ(director->getRunningScene(), nullptr) << "starts with the next frame";
    director->mainLoop(0.016f);
    EXPECT_EQ(director->getRunningScene()->getName(), "menu");

    Scene* shop = LoggingScene::create(&_log, "shop");
    // Scheduled only after the first frame, with interval 0 and not paused, so it fires once, in
    // the second frame, and marks where the update falls relative to the swap.
    director->getScheduler()->schedule([&](float) { _log.push_back("tick"); }, this, 0, false, "tick");
    director->replaceScene(shop);
    // replaceScene() only queues the change; until the next mainLoop() the old scene is still the
    // running one.
    EXPECT_EQ(director->getRunningScene()->getName(), "menu");
    director->mainLoop(0.016f);
    EXPECT_EQ(director->getRunningScene(), shop);
    EXPECT_EQ(_log,
              (std::vector<std::string>{"enter menu", "tick", "exit menu", "enter shop", "destroy menu"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, EveryFrameDrainsTheAutoreleasePoolAndDrawsTheRunningScene) {
    Director* director = Director::getInstance();
    RecordingRenderer renderer;
    director->setRenderer(&renderer);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(7, 0, 0, 255), 10, 10));
    director->runWithScene(scene);
    LayerColor::create(Color4B::WHITE);  // nobody keeps it
    // Counted while the scene, its red layer and the unowned white layer are all alive. The frame
    // may free only the white one, hence live - 1: the other two are still held through the
    // running scene.
    size_t live = Ref::getLiveObjectCount();
    director->mainLoop(0.016f);
    EXPECT_EQ(Ref::getLiveObjectCount(), live - 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 0u);
    // The red component identifies what was drawn: 7 is the child layer, and a 255 would mean the
    // unattached white layer had been drawn too.
    EXPECT_EQ(renderer.drawnReds(), (std::vector<int>{7}));
}

// Four calls to mainLoop() give three steps. The first passes 0.5, the stopped one passes nothing
// and isn't counted as a frame, the first after the restart passes 0 instead of its 0.5, and the
// last passes 0.25. These values are exact in binary, so the vectors can be compared for equality.
TEST_F(DirectorTest, StoppedAnimationFreezesAndRestartsWithAZeroStep) {
    Director* director = Director::getInstance();
    std::vector<float> steps;
    director->getScheduler()->schedule([&](float dt) { steps.push_back(dt); }, this, 0, false, "dt");
    director->mainLoop(0.5f);
    director->stopAnimation();
    EXPECT_FALSE(director->isAnimating());
    director->mainLoop(0.5f);
    director->startAnimation();
    director->mainLoop(0.5f);
    director->mainLoop(0.25f);
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 0.0f, 0.25f}));
    EXPECT_EQ(director->getTotalFrames(), 3u);
    director->end();
    EXPECT_TRUE(director->isEnding());
}

TEST_F(DirectorTest, ProjectionMapsTheDesignPlaneOntoClipSpace) {
    Director* director = Director::getInstance();
    // Frame and design size are equal, so no scaling or border affects the projection.
    director->getView()->setFrameSize(1136, 640);
    director->getView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::SHOW_ALL);
    Mat4 projection = director->getProjection();
    // Clip coordinates run from -1 to 1 across the design size. For (852, 160), 852 / 1136 = 0.75
    // gives 0.75 * 2 - 1 = 0.5, and 160 / 640 = 0.25 gives -0.5.
    struct Case {
        Vec3 world;
        float ndcX, ndcY;
    } cases[] = {
        {{0, 0, 0}, -1, -1}, {{1136, 640, 0}, 1, 1}, {{568, 320, 0}, 0, 0}, {{852, 160, 0}, 0.5f, -0.5f}};
    for (const Case& c : cases) {
        float out[4];
        projection.transformVec4(c.world.x, c.world.y, c.world.z, 1, out);
        // The projection is a perspective one, so x and y mean nothing until they are divided by
        // w.
        EXPECT_NEAR(out[0] / out[3], c.ndcX, 1e-4f);
        EXPECT_NEAR(out[1] / out[3], c.ndcY, 1e-4f);
    }
    // Nearer the camera looks bigger: a point lifted towards the viewer moves away from the centre.
    float lifted[4];
    // At z = 0 this x would land on 0.5, as in the table above, so anything greater comes from the
    // lift of 100 alone.
    projection.transformVec4(852, 320, 100, 1, lifted);
    EXPECT_GT(lifted[0] / lifted[3], 0.5f);
}

TEST_F(DirectorTest, PurgeStartsAfresh) {
    Director* first = Director::getInstance();
    Scheduler* scheduler = first->getScheduler();
    scheduler->schedule([](float) {}, this, 0, false, "x");
    // This ends the life of the first director and its scheduler, so from here on the test uses
    // only pointers taken from the second.
    Director::purge();
    Director* second = Director::getInstance();
    // Asks with the same key and target as the schedule() call above, so a timer that had survived
    // the purge would be found.
    EXPECT_FALSE(second->getScheduler()->isScheduled("x", this));
    EXPECT_EQ(second->getRunningScene(), nullptr);
}

}  // namespace
