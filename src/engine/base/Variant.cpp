// Conversions and the text form of Variant.
#include "engine/base/Variant.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "engine/base/CharConv.h"

namespace engine {

// Converts, copies, compares and prints the values a Variant can hold. The as… methods switch on
// the held type: strings are parsed, numbers are clamped or widened, and a type with no sensible
// conversion gives zero, false or something empty instead of an error. The helpers at the top hold
// the numeric rules, and asBool and asFloat reach them through asDouble. Containers sit behind
// unique_ptr, so copying a Variant copies the whole tree below it.
const Variant Variant::Null;

namespace {

// asValueVector and asValueMap return references to these when another type is held, so they have
// to outlive the call.
const ValueVector EMPTY_VECTOR;
const VariantMap EMPTY_MAP;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipBlanks(const char* p, const char* end) {
    while (p != end && isBlank(*p)) ++p;
    return p;
}

// Reads blanks, one optional sign and then digits up to the first other character: "12abc" gives
// 12, and text without leading digits gives 0.
int parseInt(const std::string& text) {
    const char* p = skipBlanks(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stops before a long run of digits can overflow value. 2147483648 itself passes, since
        // after a minus sign it is exactly INT_MIN; without one it is clamped below.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double parseDouble(const std::string& text) {
    const char* end = text.data() + text.size();
    const char* p = skipBlanks(text.data(), end);
    // from_chars takes no '+', strtod does.
    if (p != end && *p == '+' && (p + 1 == end || p[1] != '-')) ++p;
    double value = 0.0;
    auto result = fromChars(p, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow zero, both keeping the sign. A negative
        // exponent or a mantissa below one means the number was too small.
        const std::string number(p, result.ptr);
        const bool negative = number[0] == '-';
        const size_t e = number.find_first_of("eE");
        const size_t first = negative ? 1 : 0;
        // The search starts at the exponent, so the sign of the number itself is not mistaken for
        // a negative exponent. "-1e-400" is tiny and gives -0.0, while "-1e400" gives minus
        // infinity.
        const bool tiny = e != std::string::npos
                              ? number.find('-', e) != std::string::npos
                              : number[first] == '.' || number.compare(first, 2, "0.") == 0;
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    // Any other error, such as text with no number, gives 0.0. Text after a valid number is
    // ignored, as result.ptr is not compared with end.
    return result.ec == std::errc() ? value : 0.0;
}

float toFloat(double value) {
    // Casting a finite double outside float's range is undefined, so it becomes an infinity here.
    // NaN and infinities go straight to the cast, which keeps them.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Handles NaN and both ends of the range before the cast, which would be undefined for them. The
// limits are exact in a double. The cast drops the fraction, so -2.7 gives -2.
int toInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

// Lays out the shortest scientific digits of a number ("d.ddde±XX" from to_chars) like Python's repr.
template <typename T>
std::string formatReal(T value) {
    // NaN and infinity have no digits or exponent for the layout below to work on.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = toCharsScientific(buffer, buffer + sizeof buffer, value);
    const std::string scientific(buffer, result.ptr);

    const size_t ePos = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (scientific[i] != '.') digits.push_back(scientific[i]);
    }
    // Reads the signed exponent after the 'e'. For 1234.5 the scientific form is "1.2345e+03",
    // which leaves digits "12345" and exponent 3.
    const int exponent = std::atoi(scientific.c_str() + ePos + 1);

    std::string text = negative ? "-" : "";
    // Very small and very large numbers stay scientific, with at least two exponent digits:
    // 0.00001 gives "1e-05" and 1e16 gives "1e+16".
    if (exponent < -4 || exponent >= 16) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.00123 has digits "123" and exponent -3, so two zeros go between the point and the
        // digits.
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        // 1500 has digits "15" and four integer places, so it is padded to "1500" and ends in
        // ".0", which keeps it recognisable as a real. 1234.5 has more digits than places and is
        // split after the fourth.
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0') + ".0";
        } else {
            text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    }
    return text;
}

// NaN counts as equal to NaN, so a Variant holding one still equals its copy.
bool sameReal(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

Variant::Variant(ValueVector vector) : _value(std::make_unique<ValueVector>(std::move(vector))) {}

Variant::Variant(VariantMap map) : _value(std::make_unique<VariantMap>(std::move(map))) {}

Variant::Variant(const Variant& other) {
    *this = other;
}

Variant& Variant::operator=(const Variant& other) {
    if (this == &other) return *this;
    switch (other.getType()) {
        case Type::VECTOR:
            // The copy is finished before the old value is released, so a failed allocation leaves
            // this Variant as it was.
            _value = std::make_unique<ValueVector>(other.asValueVector());
            break;
        case Type::MAP:
            _value = std::make_unique<VariantMap>(other.asValueMap());
            break;
        case Type::NONE:
            _value = std::monostate{};
            break;
        case Type::BOOLEAN:
            _value = std::get<bool>(other._value);
            break;
        case Type::INTEGER:
            _value = std::get<int>(other._value);
            break;
        case Type::FLOAT:
            _value = std::get<float>(other._value);
            break;
        case Type::DOUBLE:
            _value = std::get<double>(other._value);
            break;
        case Type::STRING:
            _value = std::get<std::string>(other._value);
            break;
    }
    return *this;
}

Variant::~Variant() = default;

bool Variant::asBool() const {
    switch (getType()) {
        case Type::BOOLEAN:
            return std::get<bool>(_value);
        case Type::INTEGER:
            return std::get<int>(_value) != 0;
        case Type::FLOAT:
        case Type::DOUBLE: {
            const double value = asDouble();
            // NaN is false here, although a plain C++ conversion to bool would make it true.
            return value != 0.0 && !std::isnan(value);
        }
        case Type::STRING: {
            const auto& text = std::get<std::string>(_value);
            // The match is exact: "0.0", "False" and " 0" are all true.
            return !(text.empty() || text == "0" || text == "false");
        }
        default:
            return false;
    }
}

int Variant::asInt() const {
    switch (getType()) {
        case Type::BOOLEAN:
            return std::get<bool>(_value) ? 1 : 0;
        case Type::INTEGER:
            return std::get<int>(_value);
        case Type::FLOAT:
            return toInt(std::get<float>(_value));
        case Type::DOUBLE:
            return toInt(std::get<double>(_value));
        case Type::STRING:
            // Parsed as an integer, not through asDouble, so "1e3" gives 1 here but 1000 from
            // asDouble.
            return parseInt(std::get<std::string>(_value));
        default:
            return 0;
    }
}

float Variant::asFloat() const {
    // Integers take the route through double as well, and large ones lose precision in the float:
    // 16777217 becomes 16777216.
    return getType() == Type::FLOAT ? std::get<float>(_value) : toFloat(asDouble());
}

double Variant::asDouble() const {
    switch (getType()) {
        case Type::BOOLEAN:
            return std::get<bool>(_value) ? 1.0 : 0.0;
        case Type::INTEGER:
            return std::get<int>(_value);
        case Type::FLOAT:
            return std::get<float>(_value);
        case Type::DOUBLE:
            return std::get<double>(_value);
        case Type::STRING:
            return parseDouble(std::get<std::string>(_value));
        default:
            return 0.0;
    }
}

std::string Variant::asString() const {
    switch (getType()) {
        case Type::BOOLEAN:
            return std::get<bool>(_value) ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(std::get<int>(_value));
        case Type::FLOAT:
            // Formatted as a float, since widening first would show the digits of the nearest
            // double: 0.1f should read "0.1", not "0.10000000149011612".
            return formatReal(std::get<float>(_value));
        case Type::DOUBLE:
            return formatReal(std::get<double>(_value));
        case Type::STRING:
            return std::get<std::string>(_value);
        // Null and containers give an empty string, which the caller can't tell from an empty
        // STRING.
        default:
            return {};
    }
}

// The reference points into this Variant, so it must not be used after the Variant is assigned to
// or destroyed.
const ValueVector& Variant::asValueVector() const {
    const auto* vector = std::get_if<std::unique_ptr<ValueVector>>(&_value);
    return vector ? **vector : EMPTY_VECTOR;
}

const VariantMap& Variant::asValueMap() const {
    const auto* map = std::get_if<std::unique_ptr<VariantMap>>(&_value);
    return map ? **map : EMPTY_MAP;
}

bool Variant::operator==(const Variant& other) const {
    // No conversion takes place: INTEGER 1, DOUBLE 1.0 and STRING "1" all differ from one another.
    if (getType() != other.getType()) return false;
    switch (getType()) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return std::get<bool>(_value) == std::get<bool>(other._value);
        case Type::INTEGER:
            return std::get<int>(_value) == std::get<int>(other._value);
        case Type::FLOAT:
        case Type::DOUBLE:
            // Both sides have the same type by now, and widening a float to double is exact, so
            // one comparison serves both types.
            return sameReal(asDouble(), other.asDouble());
        case Type::STRING:
            return std::get<std::string>(_value) == std::get<std::string>(other._value);
        case Type::VECTOR:
            return asValueVector() == other.asValueVector();
        case Type::MAP:
            return asValueMap() == other.asValueMap();
    }
    return false;
}

}  // namespace engine
