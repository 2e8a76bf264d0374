// SecureToken: identifiers and room codes nobody can guess, from the kernel's random source.
#pragma once

#include <string>

namespace lobby {

class SecureToken {
public:
    SecureToken() = delete;

    static constexpr size_t ID_BYTES = 16;

    // 32 lower-case hexadecimal digits (128 bits): players' and processes' ids.
    static std::string id();
    // LobbyMessage::ROOM_CODE_LENGTH characters of its alphabet, each drawn without bias.
    static std::string roomCode();
    static bool isValidId(const std::string& text);
};

}  // namespace lobby
