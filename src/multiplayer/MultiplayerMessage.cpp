// The "battleInit" seed payload: 4 bytes, low byte first.
#include "multiplayer/MultiplayerMessage.h"

namespace MultiplayerMessage {

// Converts a seed to bytes and back by shifting instead of copying memory, so the result is the
// same on any processor: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> encodeSeed(int32_t seed) {
    const auto bits = static_cast<uint32_t>(seed);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

bool decodeSeed(const std::vector<uint8_t>& data, int32_t& seed) {
    if (data.size() < 4) {
        return false;
    }
    // Each byte is widened to unsigned before its shift; as a signed int, 0x80 shifted by 24 would
    // land in the sign bit.
    const uint32_t bits = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                          (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    seed = static_cast<int32_t>(bits);
    return true;
}

}  // namespace MultiplayerMessage
