// CharConv: locale-free number reading and shortest round-trip writing for floating-point values.
#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// std::from_chars and std::to_chars for double and float where the standard library has them; the
// browser build's library has them for integers only, so there the C library stands in, with the
// same rules (no leading blanks or '+', the shortest digits that read back to the same value).
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
// Scientific notation, the fewest digits that read back as value.
std::to_chars_result toCharsScientific(char* first, char* last, double value);
std::to_chars_result toCharsScientific(char* first, char* last, float value);

}  // namespace engine
