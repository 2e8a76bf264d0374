// A fixture for the action tests: one node on a private action manager, and a leak check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace actiontest {

// Collects the engine's log lines while it exists.
class LogCapture {
public:
    LogCapture() {
        engine::setLogHandler([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogHandler(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
};

// The node runs on a private manager that moves only when the test advances it, and is marked
// running so that its actions are not paused. Every object made during a test must be gone
// after it.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance();
        engine::AutoreleasePool::getInstance()->clear();
        _liveBefore = engine::Ref::getLiveObjectCount();
        manager = new engine::ActionManager();
        node = engine::Node::create();
        node->setActionManager(manager);
        node->onEnter();
    }

    void TearDown() override {
        node->onExit();
        node->cleanup();
        node.reset();
        manager->release();
        engine::AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(engine::Ref::getLiveObjectCount(), _liveBefore) << "objects left behind";
    }

    // Runs the action on the node and gives it the manager's zero first step.
    template <typename T>
    T* run(T* action) {
        node->runAction(action);
        manager->update(0.0f);
        return action;
    }

    void advance(float dt) { manager->update(dt); }

    engine::ActionManager* manager = nullptr;
    engine::RefPtr<engine::Node> node;

private:
    size_t _liveBefore = 0;
};

}  // namespace actiontest
