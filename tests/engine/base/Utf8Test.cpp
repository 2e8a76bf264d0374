// Utf8 over the shared table of well-formed and malformed text.
#include <gtest/gtest.h>

#include "engine/base/Utf8.h"
#include "support/Utf8Cases.h"

TEST(Utf8Test, MalformedSequencesBecomeReplacementCharacters) {
    for (const utf8cases::Case& c : utf8cases::all()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::Utf8::sanitized(c.input), c.sanitized);
        // Text is well formed exactly when sanitizing would leave it unchanged, so the table needs
        // no separate flag.
        EXPECT_EQ(engine::Utf8::isWellFormed(c.input), c.input == c.sanitized);
        EXPECT_TRUE(engine::Utf8::isWellFormed(c.sanitized));
        EXPECT_EQ(engine::Utf8::fromCodePoints(engine::Utf8::toCodePoints(c.input)), c.sanitized);
        EXPECT_EQ(engine::Utf8::toUtf16(c.input).size(), engine::Utf8::toUtf16(c.sanitized).size());
    }
}

TEST(Utf8Test, CodePointsAndUtf16OfWellFormedText) {
    // The last four bytes are one code point, U+1F600. In UTF-16 it takes two units: 0x1F600 less
    // 0x10000 is 0xF600, which gives 0xD800 + 0x3D and 0xDC00 + 0x200.
    EXPECT_EQ(engine::Utf8::toCodePoints("A\xC3\xA4\xF0\x9F\x98\x80"), (std::u32string{U'A', 0xE4, 0x1F600}));
    EXPECT_EQ(engine::Utf8::toUtf16("A\xF0\x9F\x98\x80"), (std::u16string{u'A', 0xD83D, 0xDE00}));
    // A lone surrogate and a value above 0x10FFFF are no characters, so each becomes U+FFFD. The
    // "B" stands in its own literal because it would otherwise be read as part of the hex escape.
    EXPECT_EQ(engine::Utf8::fromCodePoints(std::u32string{0xD800, 0x110000, U'B'}),
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "B");
}

TEST(Utf8Test, PopBackRemovesOneWholeCharacter) {
    std::string text = "A\xC3\xA4\xF0\x9F\x98\x80";
    engine::Utf8::popBack(text);
    EXPECT_EQ(text, "A\xC3\xA4");
    engine::Utf8::popBack(text);
    EXPECT_EQ(text, "A");
    engine::Utf8::popBack(text);
    // The text is already empty here; one more call must leave it so.
    engine::Utf8::popBack(text);
    EXPECT_EQ(text, "");
}

TEST(Utf8Test, ExcerptsCutLongTextAtAWholeCharacter) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const struct {
        std::string text;
        size_t maxBytes;
        std::string excerpt;
    } cases[] = {
        {"short", 5, "short"},
        {"longer", 5, "longe" + ellipsis},
        {"ab\xC3\xA4", 3, "ab" + ellipsis},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80" + ellipsis},
        {std::string(1'000'000, 'x'), engine::Utf8::EXCERPT_BYTES,
         std::string(engine::Utf8::EXCERPT_BYTES, 'x') + ellipsis},
    };
    // The limit covers the kept text and not the ellipsis. A limit of 3 falls inside the two-byte
    // character after "ab", so the cut moves back to 2 bytes; 7 of 8 bytes keep one four-byte
    // character.
    for (const auto& c : cases) EXPECT_EQ(engine::Utf8::excerpt(c.text, c.maxBytes), c.excerpt);
}
