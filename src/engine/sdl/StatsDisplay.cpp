// StatsDisplay: refreshing and drawing the statistics label.
#include "engine/sdl/StatsDisplay.h"

#include <cstdio>

#include "engine/LayerColor.h"
#include "engine/SystemFontLabel.h"
#include "engine/sdl/FrameStatsLog.h"
#include "engine/sdl/SdlRenderer.h"

namespace engine {

namespace {

// Adds up frame times and frame counts on each draw, and turns them into a line of text once
// REFRESH_INTERVAL has passed. The label and its plate are created on the first draw and then
// drawn straight through the renderer, outside any scene. Resetting the counters after a refresh
// makes each frame rate an average over the frames since the one before.
constexpr float FONT_SIZE = 14.0f;
constexpr float MARGIN = 4.0f;

}  // namespace

StatsDisplay::StatsDisplay() = default;
StatsDisplay::~StatsDisplay() = default;

void StatsDisplay::draw(SdlRenderer& renderer, float dt, const FrameTimes& times) {
    _elapsed += dt;
    ++_frames;
    _sinceRefresh += dt;
    // If the label cannot be created, this draw shows nothing and the next one tries again, while
    // the counters keep running.
    if (!_label) {
        _label = SystemFontLabel::create("", "", FONT_SIZE);
        if (!_label) return;
        _label->setAnchorPoint(Vec2(0, 0));
        _label->setPosition(MARGIN, MARGIN);
        _plate = LayerColor::create(Color4B(0, 0, 0, 160));
    }
    if (_sinceRefresh >= REFRESH_INTERVAL) {
        // The renderer's figures are those of the last whole frame.
        const SdlRenderer::FrameStats& stats = renderer.getFrameStats();
        // The average over the interval: 15 frames in 0.25 s give 60 fps. A zero elapsed time
        // gives 0 instead of a division by zero.
        const float fps = _elapsed > 0.0f ? static_cast<float>(_frames) / _elapsed : 0.0f;
        char text[160];
        std::snprintf(text, sizeof text,
                      "%.0f fps  %zu draws  %zu quads  %zu switches  update %lld us  draw %lld us",
                      static_cast<double>(fps), stats.drawCalls, stats.quads, stats.textureSwitches,
                      static_cast<long long>(times.updateMicros), static_cast<long long>(times.drawMicros));
        _label->setString(text);
        const Size size = _label->getContentSize();
        if (_plate) _plate->setContentSize(Size(size.width + 2 * MARGIN, size.height + 2 * MARGIN));
        _sinceRefresh = 0.0f;
        _elapsed = 0.0f;
        _frames = 0;
    }
    // The plate is visited first so that the text lies on top of it.
    if (_plate) _plate->visit(renderer, Mat4::IDENTITY, 0);
    _label->visit(renderer, Mat4::IDENTITY, 0);
}

std::string StatsDisplay::getText() const {
    return _label ? _label->getString() : std::string();
}

}  // namespace engine
