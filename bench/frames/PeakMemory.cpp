// Peak memory of the real game at a frame, against a plain SDL program holding the same textures.
//
//   bench_peak_memory game AT LIST [pyravel options...]
//       plays the game headless to frame AT (rasterising every frame), prints its peak resident
//       memory and writes the live textures to LIST, one "WIDTH HEIGHT BYTES_PER_PIXEL TARGET" a line;
//   bench_peak_memory raw LIST WIDTHxHEIGHT
//       opens the same offscreen window with the software renderer, creates and fills those
//       textures, draws each once and presents, then prints its peak resident memory.
// memory.py runs both for its scenes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/Texture2D.h"
#include "engine/sdl/SdlWindow.h"

using namespace engine;

namespace {

// VmHWM of /proc/self/status, in KiB.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int game(int at, const char* list, int argc, char** argv) {
    GameHarness harness(argc, argv);
    if (!harness.isReady() || !harness.playTo(at)) return 1;
    std::ofstream out(list);
    size_t bytes = 0, count = 0;
    for (const Texture2D* texture : Texture2D::getLiveTextures()) {
        if (texture->getPixelsWide() <= 0) continue;
        out << texture->getPixelsWide() << ' ' << texture->getPixelsHigh() << ' '
            << Texture2D::getBitsPerPixel(texture->getPixelFormat()) / 8 << ' ' << texture->isRenderTarget()
            << '\n';
        bytes += texture->getMemorySize();
        ++count;
    }
    std::printf("{\"peakKiB\": %ld, \"textures\": %zu, \"textureKiB\": %zu}\n", peakKiB(), count,
                bytes / 1024);
    return 0;
}

Uint32 formatOf(int bytesPerPixel) {
    return bytesPerPixel == 4   ? SDL_PIXELFORMAT_RGBA32
           : bytesPerPixel == 3 ? SDL_PIXELFORMAT_RGB24
                                : SDL_PIXELFORMAT_RGB565;
}

int raw(const char* list, const char* size) {
    int width = 0, height = 0;
    if (std::sscanf(size, "%dx%d", &width, &height) != 2) return 2;
    SdlWindow::useHeadlessDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("raw", 0, 0, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    std::ifstream in(list);
    std::vector<SDL_Texture*> textures;
    size_t bytes = 0;
    int w = 0, h = 0, bytesPerPixel = 0, target = 0;
    while (in >> w >> h >> bytesPerPixel >> target) {
        const Uint32 format = target ? Uint32(SDL_PIXELFORMAT_RGBA32) : formatOf(bytesPerPixel);
        SDL_Texture* texture = SDL_CreateTexture(
            renderer, format, target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
        if (!texture) return 1;
        if (!target) {
            // The pixels arrive from a buffer, as a decoded file would give them, and it goes again.
            std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(bytesPerPixel), 0x80);
            SDL_UpdateTexture(texture, nullptr, pixels.data(), w * bytesPerPixel);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        textures.push_back(texture);
        bytes += size_t(w) * size_t(h) * size_t(bytesPerPixel);
    }
    SDL_RenderPresent(renderer);
    std::printf("{\"peakKiB\": %ld, \"textures\": %zu, \"textureKiB\": %zu}\n", peakKiB(), textures.size(),
                bytes / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "game") == 0) {
        std::vector<char*> gameArgs = {argv[0]};
        gameArgs.insert(gameArgs.end(), argv + 4, argv + argc);
        return game(std::atoi(argv[2]), argv[3], int(gameArgs.size()), gameArgs.data());
    }
    if (argc == 4 && std::strcmp(argv[1], "raw") == 0) return raw(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: bench_peak_memory game AT LIST [pyravel options...] | raw LIST WIDTHxHEIGHT\n");
    return 2;
}
