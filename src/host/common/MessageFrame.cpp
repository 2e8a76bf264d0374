// MessageFrame: the two-player link's wire format, built and checked byte by byte.
#include "host/common/MessageFrame.h"

#include <cctype>
#include <cstring>

#include "engine/base/Utf8.h"
#include "multiplayer/MultiplayerMessage.h"

// Builds frames, turns them into bytes and reads them back. Sending and receiving share one
// validity check: encode() applies it before writing anything, and decode() applies it to what it
// has just read. A frame that passes encode() is therefore also accepted by decode().
bool MessageFrame::isReliable(const std::string& name) {
    // A resent stale update would only hold the newer ones up.
    return name == MultiplayerMessage::BATTLE_LOST;
}

MessageFrame MessageFrame::hello(const std::string& playerName) {
    MessageFrame frame;
    frame.kind = Kind::HELLO;
    frame.name = playerName;
    // The text is copied without its terminating zero; the validity check compares the whole
    // payload, so an extra byte would make the hello invalid.
    frame.payload.assign(PROTOCOL, PROTOCOL + std::strlen(PROTOCOL));
    return frame;
}

MessageFrame MessageFrame::message(const std::string& name, const std::vector<uint8_t>& payload) {
    MessageFrame frame;
    frame.kind = Kind::MESSAGE;
    frame.name = name;
    frame.payload = payload;
    return frame;
}

bool MessageFrame::isValidMessageName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
    for (const char c : name) {
        // The cast matters: a plain char may be negative for bytes above 127, and isalnum is
        // undefined for such values.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

bool MessageFrame::isValidPlayerName(const std::string& name) {
    return !name.empty() && name.size() <= MAX_NAME_LENGTH && engine::Utf8::isPrintable(name);
}

bool MessageFrame::_isValid() const {
    switch (kind) {
        case Kind::HELLO:
            return isValidPlayerName(name) &&
                   std::string(payload.begin(), payload.end()) == std::string(PROTOCOL);
        case Kind::MESSAGE:
            return isValidMessageName(name) && payload.size() <= MAX_PAYLOAD_SIZE;
    }
    return false;
}

std::vector<uint8_t> MessageFrame::encode() const {
    // The bounds checked here also keep the lengths within their header fields: at most 32 for the
    // one-byte name length and 16384 for the two-byte payload length.
    if (!_isValid()) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(HEADER_SIZE + name.size() + payload.size());
    bytes.push_back(static_cast<uint8_t>(kind));
    bytes.push_back(static_cast<uint8_t>(name.size()));
    // Low byte first: a payload of 300 bytes (0x012C) is written as 0x2C, 0x01, and decode()
    // rebuilds it as 0x2C + 0x01 * 256.
    bytes.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(payload.size() >> 8));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::optional<MessageFrame> MessageFrame::decode(const uint8_t* data, size_t size) {
    // The four header bytes must be there before any of them is read.
    if (!data || size < HEADER_SIZE || size > MAX_FRAME_SIZE) return std::nullopt;
    if (data[0] != static_cast<uint8_t>(Kind::HELLO) && data[0] != static_cast<uint8_t>(Kind::MESSAGE))
        return std::nullopt;
    const size_t nameLength = data[1];
    const size_t payloadLength = size_t(data[2]) | (size_t(data[3]) << 8);
    // The lengths must describe the packet exactly: nothing missing, nothing left over.
    if (HEADER_SIZE + nameLength + payloadLength != size) return std::nullopt;
    MessageFrame frame;
    frame.kind = static_cast<Kind>(data[0]);
    frame.name.assign(reinterpret_cast<const char*>(data + HEADER_SIZE), nameLength);
    frame.payload.assign(data + HEADER_SIZE + nameLength, data + size);
    // Matching lengths are not enough: a name of 33 bytes can fit its packet exactly and is still
    // refused here.
    if (!frame._isValid()) return std::nullopt;
    return frame;
}
