// PeakLimiter: keeps the mixed sound under a ceiling, so that loud moments never clip.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Runs on the final mix, in place: a sample frame that would go past the ceiling turns the gain
// down at once to meet it, and the gain then recovers smoothly over the release time. Without
// look-ahead the first loud sample is caught exactly at the ceiling, and nothing is ever clipped.
class PeakLimiter {
public:
    // ceiling: the largest allowed magnitude, as a share of full scale.
    PeakLimiter(float ceiling, float releaseSeconds, int sampleRate);

    // Interleaved signed 16-bit samples, frames of `channels` samples.
    void process(int16_t* samples, size_t frames, int channels);
    float getGain() const { return _gain; }

private:
    float _ceiling;
    float _release;  // gain regained per sample, as a share of what is missing to 1
    float _gain = 1.0f;
};

}  // namespace engine
