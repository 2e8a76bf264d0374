// MissingLookups: counts of sprite frames, textures, sounds and texts asked for and not found.
#pragma once

#include <array>
#include <atomic>
#include <string>

namespace engine {

// A missing name draws nothing, plays nothing or shows its key: the game goes on, so these counts are
// the only way a test or a frame-statistics run notices. Locale texts may be asked for from host
// threads, hence the atomic counters.
class MissingLookups {
public:
    enum class Kind { SPRITE_FRAME, TEXTURE, SOUND, LOCALE_KEY };
    static constexpr size_t NUM_KINDS = 4;

    MissingLookups() = delete;

    static void count(Kind kind) {
        _counts[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    }
    static int get(Kind kind) { return _counts[static_cast<size_t>(kind)].load(std::memory_order_relaxed); }
    static const char* nameOf(Kind kind);
    static void reset();

private:
    static std::array<std::atomic<int>, NUM_KINDS> _counts;
};

}  // namespace engine
