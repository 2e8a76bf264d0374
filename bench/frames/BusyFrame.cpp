// Draws one frame of the real game again and again, and the same quads the way a plain SDL program would.
//
//   bench_busy_frame game|raw|wall AT COUNT [pyravel options...]
//
// Plays the game (headless, with the given options: store, script, size) up to frame AT, then
//   game  draws that frame COUNT times as the game does (clear, scene graph, batches, flush),
//   raw   draws its quads COUNT times through RawFrame (clear, one call, flush),
//   wall  times both, present included, and prints the median frame times.
// busy_frame.py counts game and raw with callgrind (drawGameFrames / drawRawFrames).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrameRecorder.h"
#include "GameHarness.h"
#include "RawFrame.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/SdlWindow.h"

using namespace engine;

namespace {

__attribute__((noinline)) void drawGameFrames(SdlRenderer& renderer, Scene* scene, int count) {
    for (int i = 0; i < count; ++i) {
        renderer.setRasterising(true);
        renderer.beginFrame();
        scene->visit(renderer, Mat4::IDENTITY, 0);
        renderer.endFrame();
        SDL_RenderFlush(renderer.getSdlRenderer());
    }
}

__attribute__((noinline)) void drawRawFrames(RawFrame& raw, int count) {
    for (int i = 0; i < count; ++i) raw.draw();
}

// Median milliseconds of one frame drawn and presented.
double medianMillis(int count, const std::function<void()>& frame, SdlWindow& window) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        window.present();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

int measure(const std::string& mode, int count, DesktopRunner& runner) {
    SdlRenderer& renderer = *runner.getRenderer();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return 1;
    FrameRecorder recorder(renderer);
    renderer.setRasterising(true);
    renderer.beginFrame();
    scene->visit(recorder, Mat4::IDENTITY, 0);
    renderer.endFrame();
    const SdlRenderer::FrameStats stats = renderer.getFrameStats();
    std::printf("frame %d: %zu quads in %zu draw calls\n", runner.getFrame(), stats.quads, stats.drawCalls);
    RawFrame raw(runner.getWindow()->getRenderer(), recorder.draws());
    if (!raw.isReady()) return 1;
    if (mode == "game") {
        drawGameFrames(renderer, scene, count);
    } else if (mode == "raw") {
        drawRawFrames(raw, count);
    } else {
        const double game = medianMillis(
            count, [&] { drawGameFrames(renderer, scene, 1); }, *runner.getWindow());
        const double direct = medianMillis(
            count, [&] { drawRawFrames(raw, 1); }, *runner.getWindow());
        std::printf("{\"gameMillis\": %.3f, \"rawMillis\": %.3f, \"ratio\": %.3f, \"rawQuads\": %zu}\n", game,
                    direct, game / direct, raw.quadCount());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 ||
        (std::strcmp(argv[1], "game") && std::strcmp(argv[1], "raw") && std::strcmp(argv[1], "wall"))) {
        std::fprintf(stderr, "usage: bench_busy_frame game|raw|wall AT COUNT [pyravel options...]\n");
        return 2;
    }
    std::vector<char*> gameArgs = {argv[0]};
    gameArgs.insert(gameArgs.end(), argv + 4, argv + argc);
    GameHarness game(int(gameArgs.size()), gameArgs.data());
    if (!game.isReady()) return 2;
    return game.playTo(std::atoi(argv[2])) ? measure(argv[1], std::atoi(argv[3]), game.runner()) : 1;
}
