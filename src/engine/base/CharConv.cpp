// Floating-point from_chars and to_chars, or their C library stand-ins where the library lacks them.
#include "engine/base/CharConv.h"

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#endif

namespace engine {

#if defined(__cpp_lib_to_chars)

// Reads and writes floating-point numbers in the manner of std::from_chars and std::to_chars.
// Where the library has the floating-point versions, the calls pass straight through; otherwise
// _read and _write imitate them on top of strtod, strtof and snprintf, with the reader passed in
// to suit the type.
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::scientific);
}

std::to_chars_result toCharsScientific(char* first, char* last, float value) {
    return std::to_chars(first, last, value, std::chars_format::scientific);
}

#else

namespace {

// strtod reads blanks, '+' and hexadecimal numbers, which from_chars refuses.
bool _refused(const char* first, const char* last) {
    if (first == last) return true;
    const char* digits = *first == '-' ? first + 1 : first;
    // Also checked after a minus sign, so "-" alone and "-+5" are refused.
    if (digits == last || *digits == '+' || *digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
        return true;
    return false;
}

template <typename T, typename Reader>
std::from_chars_result _read(const char* first, const char* last, T& value, Reader reader) {
    if (_refused(first, last)) return {first, std::errc::invalid_argument};
    // The C readers need a terminating zero, which the given range may not have.
    const std::string text(first, last);
    // A hexadecimal prefix: from_chars reads the "0" and stops.
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
        // For "0x1F" the result is 0 with the pointer at the "x"; a minus sign gives negative
        // zero.
        value = text[0] == '-' ? -T(0) : T(0);
        return {first + digits + 1, std::errc()};
    }
    char* end = nullptr;
    // The reader sets errno only on failure, so an old ERANGE has to be cleared first.
    errno = 0;
    const T parsed = reader(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* at = first + (end - text.c_str());
    // The pointer moves past the number, but value keeps its old content.
    if (errno == ERANGE) return {at, std::errc::result_out_of_range};
    value = parsed;
    return {at, std::errc()};
}

template <typename T, typename Reader>
std::to_chars_result _write(char* first, char* last, T value, Reader reader) {
    char buffer[64];
    int length = 0;
    // Tries growing precision until the text reads back as the same value: 1.5 first gives
    // "2e+00", then "1.5e+00", which matches. A NaN equals nothing, so it runs through every
    // precision and keeps the last text.
    for (int precision = 0; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
        length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
        if (reader(buffer, nullptr) == value) break;
    }
    // The output gets no terminating zero, so a text that exactly fills the range still fits.
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<size_t>(length));
    return {first + length, std::errc()};
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return _read(first, last, value, std::strtod);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return _read(first, last, value, std::strtof);
}

std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    return _write(first, last, value, std::strtod);
}

std::to_chars_result toCharsScientific(char* first, char* last, float value) {
    // Reading back with strtof keeps the text short: 0.1f matches at "1e-01", while strtod would
    // give a double that differs from it.
    return _write(first, last, value, std::strtof);
}

#endif

}  // namespace engine
