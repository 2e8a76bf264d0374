// FramePixels: one frame read back from a renderer, with the pixel look-ups and comparisons picture tests
// use.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"

// Picture tests check what was really drawn: they read the frame back once and look at it many
// times, compare two frames of one scene, and keep the picture as a PNG for a person to look at.
class FramePixels {
public:
    FramePixels() = default;
    FramePixels(int width, int height, std::vector<uint8_t> rgba)
        : _width(width), _height(height), _rgba(std::move(rgba)) {}

    // RGBA bytes, rows from the top.
    const std::vector<uint8_t>& rgba() const { return _rgba; }

    // Frame pixel (origin top-left); transparent black outside the frame.
    engine::Color4B at(int x, int y) const {
        if (x < 0 || y < 0 || x >= _width || y >= _height || _rgba.empty())
            return engine::Color4B(0, 0, 0, 0);
        const uint8_t* p =
            &_rgba[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
    // Design point (x, y up) where the design area equals the frame: pixel (x, height - 1 - y).
    engine::Color4B atDesign(int x, int designY) const { return at(x, _height - 1 - designY); }

    bool savePng(const std::string& path) const {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(_rgba.data()), _width, _height, 32, _width * 4, SDL_PIXELFORMAT_RGBA32);
        const bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
        SDL_FreeSurface(surface);
        return saved;
    }
    // Kept as "<build>/pictures/<folder>/<name>" for looking at after the run.
    bool save(const std::string& folder, const std::string& name) const {
        const auto dir = std::filesystem::path(PYRAVEL_BINARY_DIR) / "pictures" / folder;
        std::filesystem::create_directories(dir);
        return savePng((dir / name).string());
    }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _rgba;
};

// How far apart two colours are: the sum of the red, green and blue differences (alpha ignored).
inline int colourDistance(const engine::Color4B& a, const engine::Color4B& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of the design box that differ clearly (by more than the threshold) between two frames.
inline int changedPixels(const FramePixels& a, const FramePixels& b, const engine::Rect& designBox,
                         int threshold = 30) {
    int n = 0;
    for (int y = static_cast<int>(designBox.getMinY()); y < static_cast<int>(designBox.getMaxY()); ++y) {
        for (int x = static_cast<int>(designBox.getMinX()); x < static_cast<int>(designBox.getMaxX()); ++x) {
            if (colourDistance(a.atDesign(x, y), b.atDesign(x, y)) > threshold) ++n;
        }
    }
    return n;
}
