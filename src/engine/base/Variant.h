// Variant: the engine's dynamically typed value, with ValueVector and VariantMap.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Variant;
using ValueVector = std::vector<Variant>;
using VariantMap = std::unordered_map<std::string, Variant>;

// Property lists, the store and the sound bridge pass values whose kind is only known at run time;
// a Variant holds one such value and converts it to whatever kind the reader asks for.
//
// Text form (asString), which the store's digest hashes and so must never change:
// - null, vector and map: "" (empty);
// - boolean: "true" / "false";
// - integer: decimal, with a leading '-' when negative;
// - float and double: the shortest digits that read back to the same value (of the Variant's own
//   precision), laid out like Python's repr: fixed notation with at least one digit after the point
//   ("1.0", "0.001", "-2.5", "12345.678") when the decimal exponent is in [-4, 16), otherwise
//   "d.ddde+XX" / "d.ddde-XX" ("1e+16", "1.5e-07"); "inf", "-inf", "nan".
//   A float written to a property list is read back as a double with the same text form.
// - string: unchanged.
class Variant {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    static const Variant Null;

    Variant() = default;
    Variant(bool value) : _value(value) {}  // NOLINT: values convert implicitly, as in map literals
    Variant(int value) : _value(value) {}   // NOLINT
    // Other integer types are stored as int, clamped to its range.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int>) Variant(T value)
        : _value(_clampToInt(value)) {}                                   // NOLINT
    Variant(float value) : _value(value) {}                               // NOLINT
    Variant(double value) : _value(value) {}                              // NOLINT
    Variant(const char* text) : _value(std::string(text ? text : "")) {}  // NOLINT
    Variant(std::string text) : _value(std::move(text)) {}                // NOLINT
    Variant(ValueVector vector);                                          // NOLINT
    Variant(VariantMap map);                                              // NOLINT
    // Any other pointer would silently become a boolean.
    template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) Variant(T*)
    = delete;

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept = default;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept = default;
    ~Variant();

    Type getType() const { return static_cast<Type>(_value.index()); }
    bool isNull() const { return getType() == Type::NONE; }
    void clear() { _value = std::monostate{}; }

    // false for null, vectors and maps, 0, 0.0, NaN, and the strings "", "0" and "false".
    bool asBool() const;
    // Numbers are truncated toward zero and clamped to the int range (NaN is 0); strings are read
    // like atoi (leading blanks, optional sign, decimal digits up to the first other character).
    int asInt() const;
    // Strings are read like strtod in the C locale (decimal numbers, "inf", "nan"; leading blanks;
    // up to the first character that does not fit; nothing readable gives 0).
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // An empty container when the value is of another kind.
    const ValueVector& asValueVector() const;
    const VariantMap& asValueMap() const;

    // Same kind and same value (deep for containers; NaN equals NaN).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    template <typename T>
    static int _clampToInt(T value) {
        if constexpr (std::is_signed_v<T>) {
            const long long wide = value;
            return static_cast<int>(wide < INT_MIN_VALUE ? INT_MIN_VALUE
                                                         : (wide > INT_MAX_VALUE ? INT_MAX_VALUE : wide));
        } else {
            const unsigned long long wide = value;
            return wide > static_cast<unsigned long long>(INT_MAX_VALUE) ? INT_MAX_VALUE
                                                                         : static_cast<int>(wide);
        }
    }

    static constexpr long long INT_MIN_VALUE = -2147483648LL;
    static constexpr long long INT_MAX_VALUE = 2147483647LL;

    std::variant<std::monostate, bool, int, float, double, std::string, std::unique_ptr<ValueVector>,
                 std::unique_ptr<VariantMap>>
        _value;
};

}  // namespace engine
