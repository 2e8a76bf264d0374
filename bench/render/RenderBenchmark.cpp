// Draws N sprites from one atlas through the scene graph and the same quads in one SDL call.
//
//   bench_render                       Google Benchmark runs, then the time ratio per N
//   bench_render --frames scene|direct N FRAMES
//                                      only draws, for callgrind.sh (counts drawSceneFrame /
//                                      drawDirectFrame)
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/View.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"

using namespace engine;

namespace {

// Also used as the design resolution, so one design unit is one pixel and the direct quads need no
// scaling.
constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;
constexpr int ATLAS_SIZE = 256;
constexpr int CELL = 16;
// 256 / 16 = 16 cells per row, 256 cells in the atlas.
constexpr int CELLS_PER_ROW = ATLAS_SIZE / CELL;

// The process id keeps simultaneous runs apart. Within one process the path stays the same, so
// each Workload rewrites the file and main removes it once.
std::filesystem::path atlasPath() {
    return std::filesystem::temp_directory_path() /
           ("pyravel-bench-atlas-" + std::to_string(getpid()) + ".png");
}

// A window, the renderer, and N sprites in a scene plus the same quads as SDL vertices.
class Workload {
public:
    // Needs a count of at least 1, because the texture is taken from the first sprite. Without a
    // window it returns early and isReady() stays false.
    explicit Workload(int count) {
        RunOptions options;
        options.headless = true;
        options.width = FRAME_WIDTH;
        options.height = FRAME_HEIGHT;
        _window = SdlWindow::create(options, "bench");
        if (!_window) return;
        _renderer = std::make_unique<SdlRenderer>(_window->getRenderer());
        Director* director = Director::getInstance();
        // The director gets a plain pointer to a renderer owned here, which is why the destructor
        // takes it back.
        director->setRenderer(_renderer.get());
        director->getView()->setFrameSize(FRAME_WIDTH, FRAME_HEIGHT);
        director->getView()->setDesignResolutionSize(FRAME_WIDTH, FRAME_HEIGHT, ResolutionPolicy::SHOW_ALL);

        const std::string atlas = _writeAtlas();
        _scene = Scene::create();
        // Paired with the release in the destructor; _scene is used directly for every scene
        // frame.
        _scene->retain();
        for (int i = 0; i < count; ++i) {
            // Cells repeat after 256 sprites. Sprite 300 uses cell 44, which is column 12 and row
            // 2, so its rectangle starts at (192, 32).
            const int cell = i % (CELLS_PER_ROW * CELLS_PER_ROW);
            const Rect rect(float(cell % CELLS_PER_ROW * CELL), float(cell / CELLS_PER_ROW * CELL), CELL,
                            CELL);
            // The factors scatter the sprites, and the remainder plus half a cell keeps each one
            // wholly inside the frame. Sprite 20 has 740 % 624 + 8 = 124 as x and 1820 % 464 + 8 =
            // 436 as y.
            const float x = float((i * 37) % (FRAME_WIDTH - CELL)) + CELL / 2;
            const float y = float((i * 91) % (FRAME_HEIGHT - CELL)) + CELL / 2;
            Sprite* sprite = Sprite::create(atlas, rect);
            sprite->setPosition(x, y);
            _scene->addChild(sprite);
            _addDirectQuad(x, y, rect);
        }
        director->runWithScene(_scene);
        director->mainLoop(0.0f);  // the scene enters; transforms are computed once
        _texture = _renderer->textureFor(static_cast<Sprite*>(_scene->getChildren().at(0))->getTexture());
    }

    // The scene and the director let go here, while the window and renderer still exist; members
    // are destroyed only after this body.
    ~Workload() {
        if (_scene) _scene->release();
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
    }

    // _texture is set last in the constructor, so it also shows that the scene and the quads were
    // built.
    bool isReady() const { return _window && _texture; }
    // Describes scene frames only: drawDirectFrame goes past _renderer to SDL.
    const SdlRenderer::FrameStats& stats() const { return _renderer->getFrameStats(); }

    // Kept out of line so that callgrind finds it as a function of its own and can count by its
    // name.
    __attribute__((noinline)) void drawSceneFrame() {
        _renderer->beginFrame();
        _scene->visit(*_renderer, Mat4::IDENTITY, 0);
        _renderer->endFrame();
        // SDL collects draw commands; the flush makes their execution part of the measured frame.
        // drawDirectFrame ends the same way, so the two compare.
        SDL_RenderFlush(_window->getRenderer());
    }

    __attribute__((noinline)) void drawDirectFrame() {
        SDL_Renderer* renderer = _window->getRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // The atlas has transparent cell edges, so the quads need alpha blending.
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, _texture, _vertices.data(), int(_vertices.size()), _indices.data(),
                           int(_indices.size()));
        SDL_RenderFlush(renderer);
    }

private:
    static std::string _writeAtlas() {
        const auto path = atlasPath();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, ATLAS_SIZE, ATLAS_SIZE, 32, SDL_PIXELFORMAT_RGBA32);
        auto* pixels = static_cast<uint32_t*>(surface->pixels);
        for (int y = 0; y < ATLAS_SIZE; ++y) {
            for (int x = 0; x < ATLAS_SIZE; ++x) {
                // The first row and column of each cell are transparent, and the colour follows
                // the position in the atlas.
                const bool edge = x % CELL == 0 || y % CELL == 0;
                // Indexing by width works because rows of 256 four-byte pixels have no padding.
                pixels[y * ATLAS_SIZE + x] =
                    SDL_MapRGBA(surface->format, Uint8(x), Uint8(y), 128, edge ? 0 : 255);
            }
        }
        IMG_SavePNG(surface, path.c_str());
        SDL_FreeSurface(surface);
        return path.string();
    }

    // Screen position of design point (x, y): the design area equals the frame here.
    void _addDirectQuad(float x, float y, const Rect& rect) {
        // Number of the quad's first vertex. The second quad has base 4 and the triangles 4, 5, 6
        // and 5, 7, 6, which share an edge.
        const int base = int(_vertices.size());
        const float left = x - CELL / 2, right = x + CELL / 2;
        // Design y grows upwards and SDL's y downwards. For y = 100, top is 480 - 108 = 372 and
        // bottom 480 - 92 = 388. The atlas rectangle counts from the top, so v is not turned.
        const float top = FRAME_HEIGHT - (y + CELL / 2), bottom = FRAME_HEIGHT - (y - CELL / 2);
        const float u0 = rect.getMinX() / ATLAS_SIZE, u1 = rect.getMaxX() / ATLAS_SIZE;
        const float v0 = rect.getMinY() / ATLAS_SIZE, v1 = rect.getMaxY() / ATLAS_SIZE;
        const SDL_Color white{255, 255, 255, 255};
        _vertices.push_back({{left, bottom}, white, {u0, v1}});
        _vertices.push_back({{right, bottom}, white, {u1, v1}});
        _vertices.push_back({{left, top}, white, {u0, v0}});
        _vertices.push_back({{right, top}, white, {u1, v0}});
        _indices.insert(_indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }

    // Declared before _renderer, which is built on the window's SDL renderer, so the renderer is
    // destroyed first.
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<SdlRenderer> _renderer;
    Scene* _scene = nullptr;
    SDL_Texture* _texture = nullptr;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

void BM_SceneGraph(benchmark::State& state) {
    Workload workload(int(state.range(0)));
    if (!workload.isReady()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // The workload is built before the loop, so writing the atlas and creating sprites are not
    // timed.
    for (auto _ : state) workload.drawSceneFrame();
    state.counters["draw_calls"] = double(workload.stats().drawCalls);
    state.counters["quads"] = double(workload.stats().quads);
}

void BM_DirectGeometry(benchmark::State& state) {
    Workload workload(int(state.range(0)));
    if (!workload.isReady()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) workload.drawDirectFrame();
    // A constant, as drawDirectFrame hands all quads to one SDL_RenderGeometry call.
    state.counters["draw_calls"] = 1;
}

BENCHMARK(BM_SceneGraph)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectGeometry)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then scene-graph time over direct time for every N.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Stored by name, so a later run of the same benchmark replaces the earlier time. Both
        // benchmarks report milliseconds, so the unit drops out of the ratio.
        for (const Run& run : runs) _times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // These must match the Arg values registered above. An N with only one of its two times,
        // for example after filtering, gets no line. 3.0 ms over 1.5 ms prints 2.000.
        for (const char* n : {"1000", "10000", "50000"}) {
            const auto scene = _times.find(std::string("BM_SceneGraph/") + n);
            const auto direct = _times.find(std::string("BM_DirectGeometry/") + n);
            if (scene == _times.end() || direct == _times.end() || direct->second <= 0) continue;
            std::printf("N = %-6s scene graph / direct time: %.3f\n", n, scene->second / direct->second);
        }
    }

private:
    std::map<std::string, double> _times;
};

// Any mode other than "scene" draws directly. Returns 1 when there is no window or texture.
int framesOnly(const char* mode, int count, int frames) {
    Workload workload(count);
    if (!workload.isReady()) return 1;
    const bool scene = std::strcmp(mode, "scene") == 0;
    for (int i = 0; i < frames; ++i) scene ? workload.drawSceneFrame() : workload.drawDirectFrame();
    if (scene)
        std::printf("draw calls per frame: %zu, quads: %zu\n", workload.stats().drawCalls,
                    workload.stats().quads);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before SDL_Init, which is where SDL chooses its video driver.
    SdlWindow::useHeadlessDrivers();
    SDL_Init(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG);
    int status = 0;
    // The program name, "--frames", the mode, N and the frame count make 5; any other command line
    // goes to Google Benchmark.
    if (argc == 5 && std::strcmp(argv[1], "--frames") == 0) {
        status = framesOnly(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    } else {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }
    // Runs after the last Workload is gone; if no atlas was written, remove just returns false.
    std::filesystem::remove(atlasPath());
    IMG_Quit();
    SDL_Quit();
    return status;
}
