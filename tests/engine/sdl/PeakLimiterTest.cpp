// The limiter on the final mix: loud moments meet the ceiling and never pass it, quiet sound goes
// through untouched, and the gain comes back after the release time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/sdl/PeakLimiter.h"

using engine::PeakLimiter;

namespace {

constexpr int RATE = 44100;
constexpr float CEILING = 0.89f;

// A stereo sine of the amplitude (share of full scale), the seconds long.
std::vector<int16_t> sine(float amplitude, float seconds) {
    std::vector<int16_t> samples;
    for (int i = 0; i < static_cast<int>(seconds * RATE); ++i) {
        const auto value = static_cast<int16_t>(std::lround(amplitude * 32767.0f * std::sin(i * 0.07f)));
        samples.push_back(value);
        samples.push_back(value);
    }
    return samples;
}

int peak(const std::vector<int16_t>& samples) {
    int loudest = 0;
    for (size_t i = 0; i < samples.size(); ++i) loudest = std::max(loudest, std::abs(int(samples[i])));
    return loudest;
}

TEST(PeakLimiterTest, LoudSoundMeetsTheCeilingQuietSoundPassesAndTheGainReturns) {
    PeakLimiter limiter(CEILING, 0.25f, RATE);
    std::vector<int16_t> quiet = sine(0.5f, 0.2f);
    const std::vector<int16_t> untouched = quiet;
    limiter.process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_EQ(quiet, untouched);

    // A full-scale burst, as a few loud effects at once would make.
    std::vector<int16_t> loud = sine(1.0f, 0.5f);
    limiter.process(loud.data(), loud.size() / 2, 2);
    EXPECT_LE(peak(loud), static_cast<int>(std::ceil(CEILING * 32768.0f)));
    EXPECT_GT(peak(loud), static_cast<int>(0.85f * 32768.0f)) << "limited, not muted";
    EXPECT_LT(limiter.getGain(), 0.95f);

    // Two seconds later (eight release times) the quiet sound is back at its own level.
    const std::vector<int16_t> played = sine(0.5f, 2.0f);
    std::vector<int16_t> after = played;
    limiter.process(after.data(), after.size() / 2, 2);
    EXPECT_GT(limiter.getGain(), 0.999f);
    for (size_t i = after.size() - 4000; i < after.size(); ++i) ASSERT_NEAR(after[i], played[i], 16) << i;
}

}  // namespace
