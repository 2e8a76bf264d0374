// The browser program: the page's size and language, the web host, and the browser's frame loop.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <string>

#include "app/GameApplication.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/FileUtils.h"
#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/RunOptions.h"
#include "host/web/BrowserPage.h"
#include "host/web/WebHost.h"
#include "host/web/WebStore.h"
#include "platform/PlatformBridge.h"

namespace {

// Where the page's packages put the game's files.
constexpr const char* RESOURCE_FOLDER = "/game";
constexpr int HIDDEN_FRAME_MS = 16;

// The running game outlives main: the browser calls each frame after main has returned.
struct Game {
    WebHost host;
    GameApplication application;
    engine::DesktopRunner runner;

    explicit Game(engine::RunOptions options) : runner(&application, std::move(options)) {}
};

void _frame(void* game) {
    if (static_cast<Game*>(game)->runner.step()) return;
    // The Director ended: the page stays, the frames stop.
    emscripten_cancel_main_loop();
}

// A hidden tab gets no animation frames: timers step the game then, as often as the browser lets
// them, so that a two-player battle (which does not pause) keeps its clock and its messages going.
long _hiddenFrames = 0;

EM_BOOL _visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void* game) {
    if (event->hidden && !_hiddenFrames) {
        _hiddenFrames = emscripten_set_interval(_frame, HIDDEN_FRAME_MS, game);
    } else if (!event->hidden && _hiddenFrames) {
        emscripten_clear_interval(_hiddenFrames);
        _hiddenFrames = 0;
    }
    return EM_FALSE;
}

}  // namespace

int main() {
    engine::RunOptions options;
    options.width = BrowserPage::viewportWidth();
    options.height = BrowserPage::viewportHeight();
    options.language = engine::RunOptions::languageFromLocale(BrowserPage::language());
    options.dataDir = WebStore::FOLDER;
    engine::FileUtils::getInstance()->setResourceRoot(RESOURCE_FOLDER);
    WebStore::install();

    auto* game = new Game(options);
    PlatformBridge::setHost(&game->host);
    game->runner.setTextInputTarget(&game->host.getDialogs());
    if (!game->runner.start()) return 1;
    game->host.start();
    // "?speed=N" runs the game's clock N times as fast (tests, and bug reports of long battles).
    const int speed = BrowserPage::speed();
    if (speed > 1) engine::Director::getInstance()->getScheduler()->setTimeScale(static_cast<float>(speed));
    emscripten_set_main_loop_arg(_frame, game, 0, false);
    emscripten_set_visibilitychange_callback(game, EM_FALSE, _visibilityChanged);
    return 0;
}
