// SecureToken: identifiers and room codes nobody can guess, from the kernel's random source.
#include "lobby/SecureToken.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

namespace {

void _fill(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(buffer + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        // Without the kernel's randomness there is nothing safe to hand out.
        if (got < 0) throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
        done += static_cast<size_t>(got);
    }
}

}  // namespace

std::string SecureToken::id() {
    static constexpr char DIGITS[] = "0123456789abcdef";
    uint8_t bytes[ID_BYTES];
    _fill(bytes, sizeof bytes);
    std::string text;
    for (const uint8_t byte : bytes) {
        text.push_back(DIGITS[byte >> 4]);
        text.push_back(DIGITS[byte & 0xF]);
    }
    return text;
}

std::string SecureToken::roomCode() {
    const std::string alphabet = LobbyMessage::ROOM_CODE_ALPHABET;
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so that every
    // character is equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    std::string code;
    while (code.size() < LobbyMessage::ROOM_CODE_LENGTH) {
        uint8_t byte;
        _fill(&byte, 1);
        if (byte < limit) code.push_back(alphabet[byte % alphabet.size()]);
    }
    return code;
}

bool SecureToken::isValidId(const std::string& text) {
    return text.size() == 2 * ID_BYTES && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace lobby
