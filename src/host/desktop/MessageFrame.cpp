// MessageFrame: the two-player link's wire format, built and checked byte by byte.
#include "host/desktop/MessageFrame.h"

#include <cctype>
#include <cstring>

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed (overlong forms,
// surrogates and values above U+10FFFF included).
size_t _utf8SequenceLength(const std::string& text, size_t i) {
    // Plain char may be signed; as unsigned values the bytes compare correctly with 0x80 and
    // above.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80) return 1;
    // The lead byte's high bits give the length, its low bits the start of the value. For 0xC3
    // 0xA9 the length is 2 and the value starts at 3; the loop makes it 3 * 64 + 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length: the smallest value that needs that many bytes. 0xC0 0x80 decodes to 0,
    // below 0x80, and is refused as overlong.
    if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    // C1 control characters.
    if (value >= 0x80 && value < 0xA0) return 0;
    return length;
}

}  // namespace

MessageFrame MessageFrame::hello(const std::string& playerName) {
    MessageFrame frame;
    frame.kind = Kind::HELLO;
    frame.name = playerName;
    // The protocol text goes in without its terminating zero, and _isValid() compares it whole, so
    // a peer with another protocol text is refused.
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
        // The cast is required: isalnum() is undefined for negative values.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

bool MessageFrame::isValidPlayerName(const std::string& name) {
    // The limit counts bytes, so a letter outside ASCII uses up two or more.
    if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;
        const size_t length = _utf8SequenceLength(name, i);
        if (length == 0) return false;
        // Steps over the whole sequence, so the next round starts at a lead byte.
        i += length;
    }
    return true;
}

// Used by both encode() and decode(), so the same rules hold for what is sent and what is
// accepted.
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
    if (!_isValid()) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(HEADER_SIZE + name.size() + payload.size());
    // Header: kind, name length, then payload length with the low byte first. A payload of 300
    // bytes (0x012C) is written as 0x2C, 0x01.
    bytes.push_back(static_cast<uint8_t>(kind));
    bytes.push_back(static_cast<uint8_t>(name.size()));
    bytes.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(payload.size() >> 8));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::optional<MessageFrame> MessageFrame::decode(const uint8_t* data, size_t size) {
    // The size is checked first, since the header bytes are read next.
    if (!data || size < HEADER_SIZE || size > MAX_FRAME_SIZE) return std::nullopt;
    if (data[0] != static_cast<uint8_t>(Kind::HELLO) && data[0] != static_cast<uint8_t>(Kind::MESSAGE))
        return std::nullopt;
    const size_t nameLength = data[1];
    // The reverse of encode(): 0x2C, 0x01 gives 44 + 256 = 300.
    const size_t payloadLength = size_t(data[2]) | (size_t(data[3]) << 8);
    // The lengths must describe the packet exactly: nothing missing, nothing left over.
    if (HEADER_SIZE + nameLength + payloadLength != size) return std::nullopt;
    MessageFrame frame;
    frame.kind = static_cast<Kind>(data[0]);
    frame.name.assign(reinterpret_cast<const char*>(data + HEADER_SIZE), nameLength);
    frame.payload.assign(data + HEADER_SIZE + nameLength, data + size);
    // The lengths fit by now; this checks the contents, such as the characters of the name.
    if (!frame._isValid()) return std::nullopt;
    return frame;
}
