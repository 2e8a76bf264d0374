// LobbyMessage: what encode() makes decode() gives back; anything else on the wire is refused.
#include <gtest/gtest.h>

#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyMessage.h"

using lobby::LobbyMessage;
using lobby::MessageKind;

namespace {

// Narrows each int to one byte, then appends the tail's bytes unchanged. The packets below start
// with a six-byte header: kind, number (low byte, high byte), level (low, high) and text length.
// The tail holds the text and, after it, the data.
std::vector<uint8_t> bytes(std::initializer_list<int> values, const std::string& tail = "") {
    std::vector<uint8_t> out;
    for (const int value : values) out.push_back(static_cast<uint8_t>(value));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

}  // namespace

TEST(LobbyMessageTest, EncodedMessagesDecodeToThemselves) {
    // Exactly the largest payload a relay may carry. The refused packets below include one a byte
    // larger, so the two tests pin the limit from both sides.
    LobbyMessage bigRelay = LobbyMessage::relay(std::vector<uint8_t>(LobbyMessage::MAX_DATA_SIZE, 0xAB));
    // Edge values are included: level 0xFFFF, a text of the maximum length and an empty relay. The
    // name with an umlaut and an emoji has 6 characters but takes 10 bytes, and the length byte
    // counts bytes.
    const std::vector<LobbyMessage> messages = {
        LobbyMessage::hello("Ann", 17),
        LobbyMessage::hello("J\xC3\xB6rg \xF0\x9F\x98\x80", 0xFFFF),
        LobbyMessage::hello(std::string(LobbyMessage::MAX_TEXT_LENGTH, 'x'), 1),
        LobbyMessage::hello("Ann", 3, std::vector<uint8_t>(LobbyMessage::TICKET_SIZE, 7)),
        LobbyMessage::make(MessageKind::REDIRECT, 47633, "lobby-2.example.org"),
        [] {
            LobbyMessage redirect = LobbyMessage::make(MessageKind::REDIRECT, 1, "127.0.0.1");
            // A redirect carries its ticket in the data field, so it is filled in after make().
            // The plain redirect above shows that the ticket is optional.
            redirect.data.assign(LobbyMessage::TICKET_SIZE, 0xFE);
            return redirect;
        }(),
        LobbyMessage::make(MessageKind::QUICK_MATCH),
        LobbyMessage::make(MessageKind::JOIN_ROOM, 0, "23456789"),
        LobbyMessage::make(MessageKind::INVITE, 0, "Bob"),
        LobbyMessage::make(MessageKind::INVITED, 3, "Bob"),
        LobbyMessage::make(MessageKind::INVITED, 0, ""),
        LobbyMessage::make(MessageKind::MATCHED, 1, "Bob", 42),
        LobbyMessage::make(MessageKind::REFUSED, uint16_t(lobby::RefusalReason::NAME_TAKEN)),
        LobbyMessage::relay({}),
        LobbyMessage::relay({0, 1, 2, 255}),
        bigRelay,
    };
    for (const LobbyMessage& message : messages) {
        SCOPED_TRACE(message.text);
        const std::vector<uint8_t> encoded = message.encode();
        // encode() returns an empty vector for a message it refuses to send, so stop here before
        // decode() is given nothing.
        ASSERT_FALSE(encoded.empty());
        const auto decoded = LobbyMessage::decode(encoded.data(), encoded.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->kind, message.kind);
        EXPECT_EQ(decoded->number, message.number);
        EXPECT_EQ(decoded->level, message.level);
        EXPECT_EQ(decoded->text, message.text);
        EXPECT_EQ(decoded->data, message.data);
    }
    // Little-endian numbers, then the text's length and the text.
    EXPECT_EQ(LobbyMessage::hello("Ann", 0x0102).encode(), bytes({1, 2, 0, 2, 1, 3}, "Ann"));
}

TEST(LobbyMessageTest, MalformedBytesAreRefused) {
    // The length byte decides where the text ends. Length 5 before the 3 bytes of "Ann" runs past
    // the packet; length 3 before "Ann" and 3 more bytes leaves those 3 as data, too few for a
    // ticket.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"short header", bytes({2, 0, 0, 0, 0})},
        {"unknown kind", bytes({99, 0, 0, 0, 0, 0})},
        {"kind zero", bytes({0, 0, 0, 0, 0, 0})},
        {"text longer than the packet", bytes({1, 1, 0, 0, 0, 5}, "Ann")},
        {"data after a request", bytes({2, 0, 0, 0, 0, 0}, "x")},
        {"text where none belongs", bytes({2, 0, 0, 0, 0, 1}, "x")},
        {"hello without a name", bytes({1, 1, 0, 0, 0, 0})},
        {"name with a control character", bytes({1, 1, 0, 0, 0, 4}, "An\nn")},
        {"name with DEL", bytes({1, 1, 0, 0, 0, 3},
                                "A\x7F"
                                "n")},
        {"name with a C1 control", bytes({1, 1, 0, 0, 0, 3}, "A\xC2\x85")},
        {"malformed UTF-8 name", bytes({1, 1, 0, 0, 0, 3}, "A\xC3(")},
        {"name too long", bytes({1, 1, 0, 0, 0, 33}, std::string(33, 'x'))},
        {"room code with a look-alike", bytes({4, 0, 0, 0, 0, 8}, "2345678O")},
        {"room code in lower case", bytes({4, 0, 0, 0, 0, 8}, "abcdefgh")},
        {"room code too short", bytes({4, 0, 0, 0, 0, 7}, "2345678")},
        {"room code as a path", bytes({4, 0, 0, 0, 0, 8}, "../../x/")},
        {"hello with a short ticket", bytes({1, 2, 0, 0, 0, 3}, "Ann\x01\x02\x03")},
        {"redirect without a host", bytes({23, 1, 0, 0, 0, 0})},
        {"redirect to a host with a slash", bytes({23, 1, 0, 0, 0, 5}, "a/b.c")},
        {"relay of an unknown delivery", bytes({8, 2, 0, 0, 0, 0}, "x")},
        {"relay above the limit",
         bytes({8, 0, 0, 0, 0, 0}, std::string(LobbyMessage::MAX_DATA_SIZE + 1, 'x'))},
    };
    // The first row passes size 0 and a data() pointer that may be null, so decode() has to look
    // at the size before it reads a byte.
    for (const auto& c : cases) {
        EXPECT_FALSE(LobbyMessage::decode(c.bytes.data(), c.bytes.size())) << c.what;
    }
    // Nothing the decoder would refuse is ever sent.
    EXPECT_TRUE(LobbyMessage::hello("", 1).encode().empty());
    EXPECT_TRUE(LobbyMessage::make(MessageKind::JOIN_ROOM, 0, "../x").encode().empty());
    // The same kind 99 that decode() refuses above, here stopped on the sending side.
    EXPECT_TRUE(LobbyMessage::make(static_cast<MessageKind>(99)).encode().empty());
}

TEST(LobbyMessageTest, TokensHaveTheirFormAndDoNotRepeat) {
    const std::string first = lobby::SecureToken::id();
    EXPECT_TRUE(lobby::SecureToken::isValidId(first));
    EXPECT_NE(first, lobby::SecureToken::id());
    const std::string code = lobby::SecureToken::roomCode();
    // Checked with the protocol's own rule, because a code the lobby hands out must pass decode()
    // when a player sends it back in JOIN_ROOM.
    EXPECT_TRUE(LobbyMessage::isValidRoomCode(code)) << code;
    EXPECT_NE(code, lobby::SecureToken::roomCode());
    // In turn: nothing, 32 characters with capitals, 31 characters, and 32 characters ending in g,
    // which is no hex digit.
    for (const char* text : {"", "ABCDEF0123456789abcdef0123456789", "0123456789abcdef0123456789abcde",
                             "0123456789abcdef0123456789abcdeg"}) {
        EXPECT_FALSE(lobby::SecureToken::isValidId(text)) << text;
    }
}
