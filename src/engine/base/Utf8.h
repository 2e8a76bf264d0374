// Utf8: the one place where UTF-8 text is checked and decoded.
#pragma once

#include <string>
#include <string_view>

// Player names, typed text and locale strings all reach the screen or the wire as UTF-8. Every
// reader shares one rule: a malformed sequence (a stray or missing continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF) is one U+FFFD, never a guessed character.
namespace engine {

class Utf8 {
public:
    Utf8() = delete;

    static constexpr char32_t REPLACEMENT = 0xFFFD;

    static bool isWellFormed(std::string_view text);
    // Well-formed and free of C0 and C1 control characters and DEL: safe to show and to log.
    static bool isPrintable(std::string_view text);

    // The text with each malformed sequence replaced by U+FFFD; well-formed text comes back unchanged.
    static std::string sanitized(std::string_view text);

    static std::u32string toCodePoints(std::string_view text);
    static std::u16string toUtf16(std::string_view text);
    // Code points that are not Unicode scalar values become U+FFFD.
    static std::string fromCodePoints(std::u32string_view codePoints);

    // For echoing outside input in a message or a log line: the text itself when it has at most
    // maxBytes bytes, else its first whole characters within maxBytes and "…", so that a huge line
    // never floods the log.
    static std::string excerpt(std::string_view text, size_t maxBytes = EXCERPT_BYTES);
    static constexpr size_t EXCERPT_BYTES = 80;

    // Removes the last character of well-formed text (a backspace); empty text stays empty.
    static void popBack(std::string& text);
};

}  // namespace engine
