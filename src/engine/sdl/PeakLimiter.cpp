// PeakLimiter: keeps the mixed sound under a ceiling, so that loud moments never clip.
#include "engine/sdl/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
// Scales interleaved 16-bit sound in place by one gain for all channels, which drops at once on a
// loud sample frame, climbs back towards 1 afterwards and carries over between calls.
constexpr float FULL_SCALE = 32768.0f;
}  // namespace

PeakLimiter::PeakLimiter(float ceiling, float releaseSeconds, int sampleRate)
    : _ceiling(ceiling),
      _release(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 0.001f) * static_cast<float>(sampleRate)))) {
}

void PeakLimiter::process(int16_t* samples, size_t frames, int channels) {
    const float ceiling = _ceiling * FULL_SCALE;
    for (size_t frame = 0; frame < frames; ++frame) {
        int16_t* first = samples + frame * static_cast<size_t>(channels);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(static_cast<float>(first[c])));
        _gain += (1.0f - _gain) * _release;
        // With a ceiling of 0.5, a peak of 32768 at gain 1 sets the gain to 16384 / 32768 = 0.5.
        if (peak * _gain > ceiling) _gain = ceiling / peak;
        for (int c = 0; c < channels; ++c) first[c] = static_cast<int16_t>(std::lround(first[c] * _gain));
    }
}

}  // namespace engine
