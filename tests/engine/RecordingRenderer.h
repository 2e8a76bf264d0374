// A Renderer that records the scene graph's commands, and a fixture that resets the Director.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace engine::testing {

// Draw order, quads and clip rectangles as the traversal emitted them, without any drawing.
class RecordingRenderer : public Renderer {
public:
    enum class Kind { QUADS, PUSH_CLIP, POP_CLIP, BEGIN_TARGET, END_TARGET };
    struct Command {
        Kind kind;
        Texture2D* texture = nullptr;
        BlendFunc blend;
        std::vector<Quad> quads;
        Rect rect;
    };

    void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) override {
        commands.push_back({Kind::QUADS, texture, blend, std::vector<Quad>(quads, quads + count), Rect()});
    }
    void pushClipRect(const Rect& worldRect) override {
        commands.push_back({Kind::PUSH_CLIP, nullptr, {}, {}, worldRect});
    }
    void popClipRect() override { commands.push_back({Kind::POP_CLIP, nullptr, {}, {}, Rect()}); }
    void beginRenderTarget(Texture2D* target) override {
        commands.push_back({Kind::BEGIN_TARGET, target, {}, {}, Rect()});
    }
    void endRenderTarget() override { commands.push_back({Kind::END_TARGET, nullptr, {}, {}, Rect()}); }

    // The red channel of the first vertex of every quad command: tests tag nodes by colour.
    std::vector<int> drawnReds() const {
        std::vector<int> reds;
        for (const Command& c : commands) {
            if (c.kind == Kind::QUADS) {
                reds.push_back(c.quads.front().bl.color.r);
            }
        }
        return reds;
    }

    std::vector<Command> commands;
};

// Every engine test starts from a fresh Director and must leave no engine object behind.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::purge();
        _liveAtStart = Ref::getLiveObjectCount();
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(Ref::getLiveObjectCount(), _liveAtStart) << "engine objects leaked";
    }

private:
    size_t _liveAtStart = 0;
};

}  // namespace engine::testing
