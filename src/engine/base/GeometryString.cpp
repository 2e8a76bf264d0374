// Parsing of brace-grouped geometry text.
#include "engine/base/GeometryString.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/base/CharConv.h"

namespace engine {

namespace {

// A cursor over geometry text: each step either reads what it expects or fails, never guesses.
// Blanks are allowed around every part.
class GeometryReader {
public:
    // The view does not own the text, so the string must outlive the reader; in the parse
    // functions the parameter does.
    explicit GeometryReader(std::string_view text) : _text(text) {}

    bool expect(char c) {
        _skipBlanks();
        // On a mismatch the blanks before the character are used up but the character itself is
        // not.
        if (_pos >= _text.size() || _text[_pos] != c) return false;
        ++_pos;
        return true;
    }

    std::optional<float> number() {
        _skipBlanks();
        // fromChars() refuses a leading '+', so it is stepped over here.
        if (_pos < _text.size() && _text[_pos] == '+') ++_pos;
        float value = 0.0f;
        const char* begin = _text.data() + _pos;
        auto result = fromChars(begin, _text.data() + _text.size(), value);
        // An error code also covers a number outside float's range, which fails like unreadable
        // text.
        if (result.ec != std::errc() || result.ptr == begin) return std::nullopt;
        _pos += static_cast<size_t>(result.ptr - begin);
        return value;
    }

    // For "{3, 4}" this takes the brace, 3, the comma, then the blank and 4, then the closing
    // brace, and gives (3, 4).
    std::optional<Vec2> pair() {
        if (!expect('{')) return std::nullopt;
        auto first = number();
        if (!first || !expect(',')) return std::nullopt;
        auto second = number();
        if (!second || !expect('}')) return std::nullopt;
        return Vec2(*first, *second);
    }

    bool atEnd() {
        _skipBlanks();
        return _pos == _text.size();
    }

private:
    void _skipBlanks() {
        while (_pos < _text.size() && (_text[_pos] == ' ' || _text[_pos] == '\t')) ++_pos;
    }

    std::string_view _text;
    size_t _pos = 0;
};

}  // namespace

std::optional<Vec2> parsePoint(const std::string& text) {
    GeometryReader reader(text);
    auto pair = reader.pair();
    // Without the end check, "{1,2}x" would pass as (1, 2).
    if (!pair || !reader.atEnd()) return std::nullopt;
    return pair;
}

std::optional<Size> parseSize(const std::string& text) {
    auto pair = parsePoint(text);
    if (!pair) return std::nullopt;
    // Signs are not checked: "{-1,2}" gives a width of -1.
    return Size(pair->x, pair->y);
}

// "{{1,2},{30,40}}" gives origin (1, 2) and size (30, 40); the outer braces and the middle comma
// are read here, the rest by pair().
std::optional<Rect> parseRect(const std::string& text) {
    GeometryReader reader(text);
    if (!reader.expect('{')) return std::nullopt;
    auto origin = reader.pair();
    if (!origin || !reader.expect(',')) return std::nullopt;
    auto size = reader.pair();
    if (!size || !reader.expect('}') || !reader.atEnd()) return std::nullopt;
    return Rect(origin->x, origin->y, size->x, size->y);
}

Vec2 PointFromString(const std::string& text) {
    return parsePoint(text).value_or(Vec2::ZERO);
}

Size SizeFromString(const std::string& text) {
    return parseSize(text).value_or(Size::ZERO);
}

Rect RectFromString(const std::string& text) {
    return parseRect(text).value_or(Rect::ZERO);
}

}  // namespace engine
