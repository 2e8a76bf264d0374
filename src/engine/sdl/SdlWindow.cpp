// The desktop window and its SDL renderer, or their offscreen stand-ins when headless.
#include "engine/sdl/SdlWindow.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/Image.h"
#include "engine/base/Log.h"
#include "engine/sdl/RunOptions.h"

namespace engine {

// Opens one window with a renderer bound to it and ties both to a single object that releases them
// on destruction. create() does the steps that can fail and undoes the earlier ones before
// returning null, so a constructed object starts with both handles valid. Drivers are chosen
// through environment variables and hints, which SDL reads as it starts up, so they must be set
// before create() starts video. Sizes and fullscreen state are asked of SDL on each call; only the
// windowed size is stored, since SDL reports the desktop's size during fullscreen.
void SdlWindow::useHeadlessDrivers() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

std::unique_ptr<SdlWindow> SdlWindow::create(const RunOptions& options, const std::string& title,
                                             const WindowSettings& remembered) {
    if (options.headless) useHeadlessDrivers();
    // Must follow useHeadlessDrivers(), which sets the same variable to dummy; the later write
    // wins.
    if (options.headless && !options.audioOutFile.empty()) {
        // SDL's disk driver writes what it would play, as fast as a sound card would take it.
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", options.audioOutFile.c_str(), 1);
    }
    // Video that was already running is left running on failure and in the destructor.
    const bool ownsVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (ownsVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("video: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // A width or height given alone counts as no size.
    const bool sizeGiven = options.width > 0 && options.height > 0;
    int width = sizeGiven ? options.width : remembered.hasSize() ? remembered.width : DEFAULT_WIDTH;
    int height = sizeGiven ? options.height : remembered.hasSize() ? remembered.height : DEFAULT_HEIGHT;
    SDL_Rect usable;
    // Each side is capped on its own, so the shape may change: with 1920x1040 usable, a remembered
    // 1600x1000 becomes 1600x936.
    if (!options.headless && !sizeGiven && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Without a size, the default or remembered window must still fit this desktop.
        width = std::min(width, usable.w * 9 / 10);
        height = std::min(height, usable.h * 9 / 10);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A size on the command line asks for a window of that size, whatever the last run ended in.
    if (options.fullscreen || (remembered.fullscreen && !sizeGiven)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        log("video: cannot open a window: %s", SDL_GetError());
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Headless rendering leaves out vsync, so no display paces its frames.
    const Uint32 rendererFlags = options.headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, rendererFlags | SDL_RENDERER_TARGETTEXTURE);
    // The second try drops the vsync and render target demands, which may be what the first one
    // failed on.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        // The error is read before the cleanup calls, which could replace it.
        log("video: cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        log("video: %s driver, %s renderer", SDL_GetCurrentVideoDriver(), info.name);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, ownsVideo, width, height));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool ownsVideo, int width, int height)
    : _window(window),
      _renderer(renderer),
      _ownsVideo(ownsVideo),
      _windowedWidth(width),
      _windowedHeight(height) {}

SdlWindow::~SdlWindow() {
    // The renderer draws into the window and both need video, hence this order.
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Counts output pixels, not window units: on a high-DPI screen a 1280-wide window may give 2560.
Size SdlWindow::getFrameSize() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// For example 2560 pixels over 1280 units gives 2; a zero width gives 1 instead of dividing by
// zero.
float SdlWindow::getPixelRatio() const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    return windowWidth > 0 ? getFrameSize().width / static_cast<float>(windowWidth) : 1.0f;
}

float SdlWindow::getDensity() const {
    float dpi = 0.0f;
    // A failed lookup returns a negative index, which becomes the first display.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(_window));
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f) dpi = DEFAULT_DPI;
    return dpi * getPixelRatio();
}

void SdlWindow::toggleFullscreen() {
    if (isFullscreen()) {
        SDL_SetWindowFullscreen(_window, 0);
        // A window that started fullscreen has no earlier size of its own to go back to.
        SDL_SetWindowSize(_window, _windowedWidth, _windowedHeight);
    } else {
        // Read before the switch; afterwards it would return the fullscreen size and the windowed
        // one would be lost.
        SDL_GetWindowSize(_window, &_windowedWidth, &_windowedHeight);
        SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

bool SdlWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

WindowSettings SdlWindow::getSettings() const {
    WindowSettings settings;
    settings.fullscreen = isFullscreen();
    if (settings.fullscreen) {
        settings.width = _windowedWidth;
        settings.height = _windowedHeight;
    } else {
        SDL_GetWindowSize(_window, &settings.width, &settings.height);
    }
    return settings;
}

bool SdlWindow::setIcon(const std::string& path) {
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) {
        log("video: cannot read the window icon %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    // SDL keeps its own copy of the icon, so the surface can be freed at once.
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
    return true;
}

// Reads the current render target, so call it after drawing and before presenting, which leaves
// the back buffer undefined.
bool SdlWindow::saveScreenshot(const std::string& path) const {
    const Size size = getFrameSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.width), static_cast<int>(size.height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    Image picture;
    // initWithRGBA gets no pitch, so rows must be packed without padding: 800 pixels need a pitch
    // of exactly 3200 bytes.
    const bool read =
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) ==
            0 &&
        surface->pitch == surface->w * 4 &&
        picture.initWithRGBA(static_cast<const uint8_t*>(surface->pixels), surface->w, surface->h);
    if (!read) log("screenshot %s failed: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(surface);
    return read && picture.saveToPNG(path);
}

}  // namespace engine
