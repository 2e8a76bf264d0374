// StatsDisplay: the frame figures drawn over the picture while the Director's statistics display is on.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"

namespace engine {

class LayerColor;
struct FrameTimes;
class SdlRenderer;
class SystemFontLabel;

// A corner label on a dark plate, readable over any scene: frames per second, draw calls, quads,
// texture switches and the update and drawing times, refreshed four times a second so that reading
// it costs no texture per frame.
class StatsDisplay {
public:
    static constexpr float REFRESH_INTERVAL = 0.25f;

    StatsDisplay();
    ~StatsDisplay();
    StatsDisplay(const StatsDisplay&) = delete;
    StatsDisplay& operator=(const StatsDisplay&) = delete;

    // Draws the label after the scene, into the frame being drawn; the figures are the last
    // whole frame's, its present included.
    void draw(SdlRenderer& renderer, float dt, const FrameTimes& times);
    // The label's text, empty before the first draw.
    std::string getText() const;

private:
    RefPtr<LayerColor> _plate;
    RefPtr<SystemFontLabel> _label;
    float _sinceRefresh = REFRESH_INTERVAL;
    float _elapsed = 0.0f;
    int _frames = 0;
};

}  // namespace engine
