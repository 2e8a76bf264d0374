// UTF-8 inputs shared by every reader's tests: each reader must turn them into the same text.
#pragma once

#include <string>
#include <vector>

namespace utf8cases {

// "\xEF\xBF\xBD" is U+FFFD, the replacement character.
#define PYRAVEL_FFFD "\xEF\xBF\xBD"

struct Case {
    const char* what;
    std::string input;
    std::string sanitized;  // what every reader must see instead
};

inline const std::vector<Case>& all() {
    // One line a case reads better than the formatter's split string literals.
    // clang-format off
    static const std::vector<Case> cases = {
        {"ascii", "AB", "AB"},
        {"two, three and four bytes", "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"truncated at the end", "A\xE2\x82", "A" PYRAVEL_FFFD},
        {"truncated before a letter", "A\xE2\x82" "B", "A" PYRAVEL_FFFD "B"},
        {"lone lead byte", "\xC3" "A", PYRAVEL_FFFD "A"},
        {"stray continuation bytes", "A\x80\xBF" "B", "A" PYRAVEL_FFFD PYRAVEL_FFFD "B"},
        {"overlong A", "\xC1\x81" "B", PYRAVEL_FFFD "B"},
        {"overlong three-byte A", "A\xE0\x81\x81", "A" PYRAVEL_FFFD},
        {"overlong slash", "\xC0\xAF" "B", PYRAVEL_FFFD "B"},
        {"overlong four-byte form", "\xF0\x80\x81\x81" "B", PYRAVEL_FFFD "B"},
        {"high surrogate", "A\xED\xA0\x80", "A" PYRAVEL_FFFD},
        {"low surrogate", "\xED\xBF\xBF" "B", PYRAVEL_FFFD "B"},
        {"above U+10FFFF", "A\xF4\x90\x80\x80", "A" PYRAVEL_FFFD},
        {"lead byte F5 and up", "\xF7\xBF\xBF\xBF" "B", PYRAVEL_FFFD "B"},
        {"byte FF", "A\xFF" "B", "A" PYRAVEL_FFFD "B"},
    };
    // clang-format on
    return cases;
}

}  // namespace utf8cases
