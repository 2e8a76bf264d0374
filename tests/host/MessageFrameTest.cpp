// The link's frames: what is sent decodes to the same frame, anything malformed decodes to nothing.
#include <gtest/gtest.h>

#include "host/common/MessageFrame.h"
#include "support/Utf8Cases.h"

namespace {

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

TEST(MessageFrameTest, KnownLayoutAndRoundTrip) {
    const MessageFrame message = MessageFrame::message("battleInit", {0xFA, 0, 0, 0});
    EXPECT_EQ(message.encode(),
              bytesOf({2, 10, 4, 0, 'b', 'a', 't', 't', 'l', 'e', 'I', 'n', 'i', 't', 0xFA, 0, 0, 0}));
    for (const MessageFrame& frame :
         {message, MessageFrame::message("readyToStartBattle", {}), MessageFrame::hello("Björn"),
          MessageFrame::message("battleUpdate", std::vector<uint8_t>(MessageFrame::MAX_PAYLOAD_SIZE, 7))}) {
        const std::vector<uint8_t> bytes = frame.encode();
        ASSERT_FALSE(bytes.empty()) << frame.name;
        const auto decoded = MessageFrame::decode(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded) << frame.name;
        EXPECT_EQ(decoded->kind, frame.kind);
        EXPECT_EQ(decoded->name, frame.name);
        EXPECT_EQ(decoded->payload, frame.payload);
    }
}

TEST(MessageFrameTest, PlayerNamesMustBeWellFormedUtf8) {
    for (const utf8cases::Case& c : utf8cases::all()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageFrame::isValidPlayerName(c.input), c.input == c.sanitized);
    }
    EXPECT_FALSE(MessageFrame::isValidPlayerName("AÂ"));  // C1 control character
}

TEST(MessageFrameTest, InvalidFramesAreNeitherSentNorAccepted) {
    for (const MessageFrame& frame :
         {MessageFrame::message("", {}), MessageFrame::message("battle Init", {}),
          MessageFrame::message(std::string(MessageFrame::MAX_NAME_LENGTH + 1, 'a'), {}),
          MessageFrame::message("battleUpdate", std::vector<uint8_t>(MessageFrame::MAX_PAYLOAD_SIZE + 1)),
          MessageFrame::hello(""), MessageFrame::hello("Anna\n"), MessageFrame::hello("\xC3"),
          MessageFrame::hello("\xC0\xAF"), MessageFrame::hello("\xED\xA0\x80")}) {
        EXPECT_TRUE(frame.encode().empty()) << frame.name;
    }
    const std::vector<std::vector<uint8_t>> malformed = {
        {},
        bytesOf({2, 1, 0}),               // shorter than a header
        bytesOf({3, 1, 0, 0, 'a'}),       // unknown kind
        bytesOf({2, 2, 0, 0, 'a'}),       // name longer than the packet
        bytesOf({2, 1, 1, 0, 'a'}),       // payload longer than the packet
        bytesOf({2, 1, 0, 0, 'a', 'b'}),  // bytes left over
        bytesOf({2, 1, 0, 0, '-'}),       // not a message name
        bytesOf({1, 1, 0, 0, 'a'}),       // hello without the protocol word
        bytesOf({2, 0, 1, 0, 'x'}),       // no name
    };
    for (const auto& bytes : malformed) {
        EXPECT_FALSE(MessageFrame::decode(bytes.data(), bytes.size())) << bytes.size() << " bytes";
    }
    EXPECT_FALSE(MessageFrame::decode(nullptr, 4));
    std::vector<uint8_t> huge = bytesOf({2, 1, 0xFF, 0xFF, 'a'});
    huge.resize(5 + 0xFFFF);
    EXPECT_FALSE(MessageFrame::decode(huge.data(), huge.size())) << "above the payload bound";
}

}  // namespace
