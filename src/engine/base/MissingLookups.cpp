// MissingLookups: the counters and the names they are reported under.
#include "engine/base/MissingLookups.h"

namespace engine {

// Holds one process-wide atomic counter per kind, indexed by the enum's value, and gives each kind
// the fixed name it is reported under.
std::array<std::atomic<int>, MissingLookups::NUM_KINDS> MissingLookups::_counts{};

const char* MissingLookups::nameOf(Kind kind) {
    switch (kind) {
        case Kind::SPRITE_FRAME:
            return "spriteFrames";
        case Kind::TEXTURE:
            return "textures";
        case Kind::SOUND:
            return "sounds";
        case Kind::LOCALE_KEY:
            return "localeKeys";
    }
    return "";
}

void MissingLookups::reset() {
    // Counters are cleared one by one, so a count made meanwhile may be lost.
    for (auto& count : _counts) count.store(0, std::memory_order_relaxed);
}

}  // namespace engine
