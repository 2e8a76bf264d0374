// MessageFrame: the two-player link's wire format, built and checked byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Every packet on the link is one frame: kind (1 byte), name length (1 byte), payload length
// (2 bytes, little-endian), the name, the payload. Frames come from the network, so decode() checks
// every field against the bytes actually received and against fixed bounds: a peer can neither
// make us read past a packet nor hand the game a name or a size it would not send itself.
class MessageFrame {
public:
    enum class Kind : uint8_t { HELLO = 1, MESSAGE = 2 };

    static constexpr size_t HEADER_SIZE = 4;
    static constexpr size_t MAX_NAME_LENGTH = 32;
    static constexpr size_t MAX_PAYLOAD_SIZE = 16384;
    static constexpr size_t MAX_FRAME_SIZE = HEADER_SIZE + MAX_NAME_LENGTH + MAX_PAYLOAD_SIZE;
    // A hello's payload: tells a Pyravel peer from anything else that answers on the port.
    static constexpr const char* PROTOCOL = "pyravel-link/1";

    Kind kind = Kind::MESSAGE;
    // MESSAGE: the game's message name; HELLO: the sender's player name.
    std::string name;
    std::vector<uint8_t> payload;

    static MessageFrame hello(const std::string& playerName);
    // Whether a message of this name must arrive (both links send it reliably); the game repeats
    // the others, and a lost one is repaired by the next.
    static bool isReliable(const std::string& name);
    static MessageFrame message(const std::string& name, const std::vector<uint8_t>& payload);

    // The frame's bytes; empty when a field breaks the bounds (nothing invalid is ever sent).
    std::vector<uint8_t> encode() const;
    // The frame in exactly these bytes, or nothing for anything malformed.
    static std::optional<MessageFrame> decode(const uint8_t* data, size_t size);

    // Letters, digits and '_', 1 to MAX_NAME_LENGTH characters.
    static bool isValidMessageName(const std::string& name);
    // 1 to MAX_NAME_LENGTH bytes of well-formed UTF-8 without control characters.
    static bool isValidPlayerName(const std::string& name);

private:
    bool _isValid() const;
};
