// LobbyMessage: what the match service and its players say to each other, built and checked byte by byte.
#include "lobby/protocol/LobbyMessage.h"

#include "engine/base/Utf8.h"

namespace lobby {

namespace {

enum class TextForm { NONE, PLAYER_NAME, ROOM_CODE, HOST };
// TICKET means either no data or exactly TICKET_SIZE bytes.
enum class DataForm { NONE, ANY, TICKET };

// The defaults describe an unknown kind, which _isValid() refuses.
struct KindRule {
    bool known = false;
    TextForm text = TextForm::NONE;
    DataForm data = DataForm::NONE;
};

// The byte may come straight from the network and match no enumerator: 12, for example, falls
// through the switch to the empty rule. A new MessageKind needs a case here, or it can be neither
// encoded nor decoded.
KindRule _ruleFor(uint8_t kind) {
    switch (static_cast<MessageKind>(kind)) {
        case MessageKind::HELLO:
            return {true, TextForm::PLAYER_NAME, DataForm::TICKET};
        case MessageKind::REDIRECT:
            return {true, TextForm::HOST, DataForm::TICKET};
        case MessageKind::INVITE:
        case MessageKind::MATCHED:
            return {true, TextForm::PLAYER_NAME, DataForm::NONE};
        case MessageKind::INVITED:
            // An invitation count may fall to zero, and then there is no latest inviter.
            return {true, TextForm::NONE, DataForm::NONE};
        case MessageKind::JOIN_ROOM:
        case MessageKind::ROOM_OPENED:
            return {true, TextForm::ROOM_CODE, DataForm::NONE};
        case MessageKind::RELAY:
        case MessageKind::SERVICE:
        case MessageKind::SERVICE_ANSWER:
            return {true, TextForm::NONE, DataForm::ANY};
        case MessageKind::QUICK_MATCH:
        case MessageKind::CREATE_ROOM:
        case MessageKind::ACCEPT_INVITATION:
        case MessageKind::CANCEL:
        case MessageKind::STILL_HERE:
        case MessageKind::WELCOME:
        case MessageKind::REFUSED:
        case MessageKind::PARTNER_LEFT:
        case MessageKind::WAITING:
            return {true, TextForm::NONE, DataForm::NONE};
    }
    return {};
}

}  // namespace

// Nothing is checked here or in the two builders below; a bad field shows only when encode()
// returns no bytes.
LobbyMessage LobbyMessage::make(MessageKind kind, uint16_t number, std::string text, uint16_t level) {
    LobbyMessage message;
    message.kind = kind;
    message.number = number;
    message.level = level;
    message.text = std::move(text);
    return message;
}

LobbyMessage LobbyMessage::hello(const std::string& playerName, uint16_t level, std::vector<uint8_t> ticket) {
    LobbyMessage message = make(MessageKind::HELLO, PROTOCOL_VERSION, playerName, level);
    message.data = std::move(ticket);
    return message;
}

// The level stays 0 here; LobbyClient::send() overwrites it with the clock stamp.
LobbyMessage LobbyMessage::relay(std::vector<uint8_t> data, bool reliable) {
    LobbyMessage message = make(MessageKind::RELAY, reliable ? RELAY_RELIABLE : RELAY_SEQUENCED);
    message.data = std::move(data);
    return message;
}

// The length counts bytes, not characters: 17 two-byte letters make 34 bytes and are refused.
bool LobbyMessage::isValidPlayerName(const std::string& name) {
    return !name.empty() && name.size() <= MAX_TEXT_LENGTH && engine::Utf8::isPrintable(name);
}

// Lower-case letters are not in the alphabet, so "abcd2345" is refused; typed codes must be in
// upper case before they get here.
bool LobbyMessage::isValidRoomCode(const std::string& code) {
    return code.size() == ROOM_CODE_LENGTH && code.find_first_not_of(ROOM_CODE_ALPHABET) == std::string::npos;
}

// Checks length and characters only, without looking the host up. A colon is refused, so neither
// an IPv6 address nor a "host:port" pair passes.
bool LobbyMessage::isValidHost(const std::string& host) {
    static constexpr const char* HOST_CHARACTERS =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";
    return !host.empty() && host.size() <= MAX_TEXT_LENGTH &&
           host.find_first_not_of(HOST_CHARACTERS) == std::string::npos;
}

// Both encode() and decode() go through this check, which keeps what is sent and what is accepted
// the same. Numbers are checked for RELAY alone; whoever handles another kind has to check its
// number and level.
bool LobbyMessage::_isValid() const {
    const KindRule rule = _ruleFor(static_cast<uint8_t>(kind));
    // The text limit of 32 also guarantees that the length fits the single byte encode() writes
    // for it.
    if (!rule.known || text.size() > MAX_TEXT_LENGTH || data.size() > MAX_DATA_SIZE) return false;
    if (rule.data == DataForm::NONE && !data.empty()) return false;
    if (rule.data == DataForm::TICKET && !data.empty() && data.size() != TICKET_SIZE) return false;
    if (kind == MessageKind::RELAY && number != RELAY_RELIABLE && number != RELAY_SEQUENCED) return false;
    switch (rule.text) {
        case TextForm::NONE:
            // INVITED may name its latest inviter.
            return text.empty() || (kind == MessageKind::INVITED && isValidPlayerName(text));
        case TextForm::PLAYER_NAME:
            return isValidPlayerName(text);
        case TextForm::ROOM_CODE:
            return isValidRoomCode(text);
        case TextForm::HOST:
            return isValidHost(text);
    }
    return false;
}

// An empty result can only mean an invalid message, since a valid one has at least the 6 header
// bytes.
std::vector<uint8_t> LobbyMessage::encode() const {
    if (!_isValid()) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(HEADER_SIZE + text.size() + data.size());
    bytes.push_back(static_cast<uint8_t>(kind));
    // Low byte first, whatever the machine's own order: 300 is written as 0x2C, 0x01.
    bytes.push_back(static_cast<uint8_t>(number & 0xFF));
    bytes.push_back(static_cast<uint8_t>(number >> 8));
    bytes.push_back(static_cast<uint8_t>(level & 0xFF));
    bytes.push_back(static_cast<uint8_t>(level >> 8));
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::optional<LobbyMessage> LobbyMessage::decode(const uint8_t* bytes, size_t size) {
    // The size must be checked before bytes[5] is read below.
    if (!bytes || size < HEADER_SIZE || size > MAX_SIZE) return std::nullopt;
    const size_t textLength = bytes[5];
    // A packet of 10 bytes that claims a text of 8 would need 14, and is refused before anything
    // past its end is read.
    if (HEADER_SIZE + textLength > size) return std::nullopt;
    LobbyMessage message;
    message.kind = static_cast<MessageKind>(bytes[0]);
    message.number = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
    message.level = static_cast<uint16_t>(bytes[3] | (bytes[4] << 8));
    message.text.assign(reinterpret_cast<const char*>(bytes + HEADER_SIZE), textLength);
    // The data has no length of its own: it is whatever follows the text. A WELCOME of 7 bytes
    // with no text thus gets one byte of data, and _isValid() refuses it.
    message.data.assign(bytes + HEADER_SIZE + textLength, bytes + size);
    if (!message._isValid()) return std::nullopt;
    return message;
}

}  // namespace lobby
