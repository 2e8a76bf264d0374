// Cost of one frame for trees of 1,000 and 10,000 nodes that each run an action, and proof that a
// steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/MoveActions.h"
#include "engine/Renderer.h"
#include "engine/RepeatActions.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"

namespace {

using namespace engine;

// Counts quads instead of drawing them, like a renderer with an instant GPU.
class CountingRenderer : public Renderer {
public:
    void drawQuads(Texture2D*, const BlendFunc&, const Quad*, size_t count) override { quads += count; }
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    void beginRenderTarget(Texture2D*) override {}
    void endRenderTarget() override {}
    size_t quads = 0;
};

// A tree with up to ten children per node, every node moving back and forth forever.
Scene* buildScene(int nodeCount) {
    Scene* scene = Scene::create();
    std::vector<Node*> parents{scene};
    size_t next = 0;
    for (int i = 0; i < nodeCount; ++i) {
        Node* parent = parents[next];
        if (parent->getChildrenCount() == 10) {
            parent = parents[++next];
        }
        LayerColor* node = LayerColor::create(Color4B(200, 100, 50, 255), 4, 4);
        node->setPosition(static_cast<float>(i % 97), static_cast<float>(i % 89));
        auto* move = MoveBy::create(0.5f, Vec2(3, 1));
        node->runAction(RepeatForever::create(Sequence::create(move, move->reverse(), nullptr)));
        parent->addChild(node, i % 3 - 1);
        parents.push_back(node);
    }
    return scene;
}

void runFrames(benchmark::State& state, bool draw) {
    const int nodeCount = static_cast<int>(state.range(0));
    Director::purge();
    Director* director = Director::getInstance();
    director->getView()->setFrameSize(1136, 640);
    director->getView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::SHOW_ALL);
    CountingRenderer renderer;
    director->setRenderer(draw ? &renderer : nullptr);
    director->runWithScene(buildScene(nodeCount));
    const float dt = 1.0f / 60.0f;
    // Warm-up: scene entry, first action steps and buffer growth happen here.
    for (int i = 0; i < 120; ++i) {
        director->mainLoop(dt);
    }
    size_t before = allocationCount();
    for (auto _ : state) {
        director->mainLoop(dt);
    }
    size_t allocations = allocationCount() - before;
    double frames = static_cast<double>(state.iterations());
    state.counters["nodes"] = nodeCount;
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(nodeCount),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (draw) {
        state.counters["quads_per_frame"] = static_cast<double>(renderer.quads) / (frames + 120);
    }
    if (allocations != 0) {
        state.SkipWithError("a steady frame allocated memory");
    }
    director->setRenderer(nullptr);
    Director::purge();
}

void BM_SceneUpdate(benchmark::State& state) {
    runFrames(state, false);
}
void BM_SceneUpdateAndDraw(benchmark::State& state) {
    runFrames(state, true);
}

BENCHMARK(BM_SceneUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateAndDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
