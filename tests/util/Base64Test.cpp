// Base64 known answers (the published test vectors), round trips and rejection of malformed text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "util/Base64.h"

namespace {

TEST(Base64, KnownAnswersEncodeAndDecode) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        std::string decoded = "stale";
        EXPECT_TRUE(Base64::decode(encoded, decoded)) << encoded;
        EXPECT_EQ(decoded, plain);
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLengthRemainder) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    for (size_t length : {254u, 255u, 256u}) {
        const std::string input = bytes.substr(0, length);
        const std::string encoded = Base64::encode(input);
        EXPECT_NE(encoded.find('+'), std::string::npos);
        EXPECT_NE(encoded.find('/'), std::string::npos);
        std::string decoded;
        ASSERT_TRUE(Base64::decode(encoded, decoded));
        EXPECT_EQ(decoded, input);
    }
}

TEST(Base64, RejectsMalformedText) {
    const std::vector<std::string> malformed = {
        "A",         // not a whole group
        "Zm9",       // not a whole group
        "Zg=",       // padding without a whole group
        "Zg=a",      // padding inside a group
        "Z===",      // too much padding
        "====",      // padding only
        "Zm8=Zm8=",  // padding before the last group
        "Zm9v!A==",  // outside the alphabet
        "Zm9v-_==",  // URL-safe alphabet is not the standard one
        " Zg=",      // white space
        "Zg==\n",    // trailing line feed
        "Zh==",      // pad bits set
        "Zm9=",      // pad bits set
        std::string("Zg\0=", 4),
    };
    for (const std::string& text : malformed) {
        std::string decoded = "stale";
        EXPECT_FALSE(Base64::decode(text, decoded)) << text;
        EXPECT_TRUE(decoded.empty()) << text;
    }
}

}  // namespace
