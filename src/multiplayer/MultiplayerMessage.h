// Names of the two-player match messages and the seed payload of "battleInit".
#pragma once

#include <cstdint>
#include <vector>

// Both scenes and both peers must agree on these names byte for byte; the seed travels as a signed
// 32-bit little-endian integer.
namespace MultiplayerMessage {

inline constexpr const char* BATTLE_INIT = "battleInit";
inline constexpr const char* READY_TO_START_BATTLE = "readyToStartBattle";
inline constexpr const char* BATTLE_UPDATE = "battleUpdate";
inline constexpr const char* BATTLE_LOST = "battleLost";

std::vector<uint8_t> encodeSeed(int32_t seed);
// False for a payload shorter than 4 bytes; longer payloads are read from their first 4 bytes.
bool decodeSeed(const std::vector<uint8_t>& data, int32_t& seed);

}  // namespace MultiplayerMessage
