// Utf8: checking, decoding and encoding through utfcpp.
#include "engine/base/Utf8.h"

#include <utf8.h>

#include <iterator>

namespace engine {

namespace {

// Checks UTF-8 text and converts it to and from UTF-16 and UTF-32 with utfcpp. Decoding passes the
// text through sanitized() first, because the unchecked library functions that follow assume
// well-formed input. Encoding tests each code point here for the same reason, so a surrogate such
// as 0xD800 is swapped before it is appended.
bool _isScalarValue(char32_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace

bool Utf8::isWellFormed(std::string_view text) {
    return utf8::is_valid(text.begin(), text.end());
}

bool Utf8::isPrintable(std::string_view text) {
    if (!isWellFormed(text)) return false;
    for (const char32_t code : toCodePoints(text)) {
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
    }
    return true;
}

std::string Utf8::sanitized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out), REPLACEMENT);
    return out;
}

std::string Utf8::excerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte left out, and it exists because the text is longer than
    // maxBytes. With "aé" and maxBytes 2 it is the second byte of é, so end drops to 1 and the
    // result is "a…".
    size_t end = maxBytes;
    // Never half a character: back off over continuation bytes to the start of the last one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // The ellipsis takes three bytes on top of maxBytes.
    return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
}

std::u32string Utf8::toCodePoints(std::string_view text) {
    const std::string valid = sanitized(text);
    std::u32string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::u16string Utf8::toUtf16(std::string_view text) {
    const std::string valid = sanitized(text);
    std::u16string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string Utf8::fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (const char32_t code : codePoints) {
        utf8::unchecked::append(_isScalarValue(code) ? code : REPLACEMENT, std::back_inserter(out));
    }
    return out;
}

void Utf8::popBack(std::string& text) {
    if (text.empty()) return;
    auto end = text.end();
    // Steps back to the lead byte with no bounds check, hence the test for empty text.
    utf8::unchecked::prior(end);
    text.erase(end, text.end());
}

}  // namespace engine
