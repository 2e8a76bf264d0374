// Variant: conversions between kinds and the text form the store's digest hashes.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>

#include "engine/base/DataTestSupport.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Variant.h"

using engine::ValueVector;
using engine::Variant;
using engine::VariantMap;

namespace {

// One row holds a value and what each conversion must return. There is no column for asFloat(),
// which is checked against asDouble narrowed to float.
struct ConversionCase {
    const char* name;
    Variant value;
    bool asBool;
    int asInt;
    double asDouble;
    const char* asString;
};

const double INF = std::numeric_limits<double>::infinity();

}  // namespace

TEST(VariantTest, ConvertsEveryKindLikeTheTable) {
    // Integers too wide for int are clamped when stored: 5000000000 reads as 2147483647 in every
    // form. A double keeps its value and is clamped only by asInt(). Strings are parsed separately
    // for each target, so "+2.5e1" is 2 as int, where reading stops at the point, but 25.0 as
    // double. In text form whole reals keep ".0", and 1e16 already uses an exponent while
    // 1234567890123456.0 does not.
    const ConversionCase cases[] = {
        {"null", Variant(), false, 0, 0.0, ""},
        {"true", Variant(true), true, 1, 1.0, "true"},
        {"false", Variant(false), false, 0, 0.0, "false"},
        {"int", Variant(42), true, 42, 42.0, "42"},
        {"zero int", Variant(0), false, 0, 0.0, "0"},
        {"int min", Variant(INT_MIN), true, INT_MIN, INT_MIN, "-2147483648"},
        {"long long clamps", Variant(5000000000LL), true, INT_MAX, INT_MAX, "2147483647"},
        {"unsigned clamps", Variant(4000000000U), true, INT_MAX, INT_MAX, "2147483647"},
        {"size_t", Variant(size_t{3}), true, 3, 3.0, "3"},
        {"float", Variant(1.5f), true, 1, 1.5, "1.5"},
        {"float tenth", Variant(0.1f), true, 0, static_cast<double>(0.1f), "0.1"},
        {"whole float", Variant(3.0f), true, 3, 3.0, "3.0"},
        {"negative float truncates", Variant(-2.75f), true, -2, -2.75, "-2.75"},
        {"double", Variant(12345.678), true, 12345, 12345.678, "12345.678"},
        {"small double", Variant(0.0001), true, 0, 0.0001, "0.0001"},
        {"tiny double", Variant(1.5e-7), true, 0, 1.5e-7, "1.5e-07"},
        {"large double", Variant(1e16), true, INT_MAX, 1e16, "1e+16"},
        {"below 1e16", Variant(1234567890123456.0), true, INT_MAX, 1234567890123456.0, "1234567890123456.0"},
        {"huge double", Variant(1e100), true, INT_MAX, 1e100, "1e+100"},
        {"negative large", Variant(-3e9), true, INT_MIN, -3e9, "-3000000000.0"},
        {"negative zero", Variant(-0.0), false, 0, -0.0, "-0.0"},
        {"nan", Variant(std::nan("")), false, 0, std::nan(""), "nan"},
        {"infinity", Variant(INF), true, INT_MAX, INF, "inf"},
        {"minus infinity", Variant(-INF), true, INT_MIN, -INF, "-inf"},
        {"numeric prefix", Variant("12abc"), true, 12, 12.0, "12abc"},
        {"blanks and sign", Variant("  -7"), true, -7, -7.0, "  -7"},
        {"decimal string", Variant("3.9"), true, 3, 3.9, "3.9"},
        {"plus and exponent", Variant("+2.5e1"), true, 2, 25.0, "+2.5e1"},
        {"hex is not read", Variant("0x10"), true, 0, 0.0, "0x10"},
        {"too many digits", Variant("99999999999"), true, INT_MAX, 99999999999.0, "99999999999"},
        {"overflowing real", Variant("1e400"), true, 1, INF, "1e400"},
        {"text", Variant("abc"), true, 0, 0.0, "abc"},
        {"zero text", Variant("0"), false, 0, 0.0, "0"},
        {"false text", Variant("false"), false, 0, 0.0, "false"},
        {"empty text", Variant(""), false, 0, 0.0, ""},
        {"vector", Variant(ValueVector{1, 2}), false, 0, 0.0, ""},
        {"map", Variant(VariantMap{{"a", 1}}), false, 0, 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // NaN is unequal to itself, so EXPECT_EQ could not pass for that row.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
        } else {
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
            // 0.0 and -0.0 compare equal, so the sign is checked on its own.
            EXPECT_EQ(std::signbit(c.value.asDouble()), std::signbit(c.asDouble));
            EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        }
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    // 1e400 is too large even for a double, while 1e300 fits a double but not a float. Both have
    // to end as infinity.
    EXPECT_EQ(Variant("1e400").asFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Variant(1e300).asFloat(), std::numeric_limits<float>::infinity());
    // The value is too small for a double and becomes zero, but the minus sign has to survive. The
    // comparison with 0.0 cannot show that, hence the second check.
    EXPECT_EQ(Variant("-1e-400").asDouble(), 0.0);
    EXPECT_TRUE(std::signbit(Variant("-1e-400").asDouble()));
}

TEST(VariantTest, KindsAndContainers) {
    EXPECT_EQ(Variant().getType(), Variant::Type::NONE);
    EXPECT_TRUE(Variant::Null.isNull());
    EXPECT_EQ(Variant(std::string("x")).getType(), Variant::Type::STRING);
    EXPECT_EQ(Variant(2.0f).getType(), Variant::Type::FLOAT);
    EXPECT_EQ(Variant(2.0).getType(), Variant::Type::DOUBLE);
    EXPECT_EQ(Variant(short{2}).getType(), Variant::Type::INTEGER);
    std::string buffer = "mutable";
    // A pointer to non-const char must be taken as text. Pointers also convert implicitly to bool,
    // and that would give "true" instead.
    EXPECT_EQ(Variant(buffer.data()).asString(), "mutable");
    // Asking a value of another kind for a container yields an empty one, so callers can iterate
    // without testing the kind first.
    EXPECT_TRUE(Variant(1).asValueVector().empty());
    EXPECT_TRUE(Variant("x").asValueMap().empty());

    // Equality looks at the kind as well as the value, and into nested containers.
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1.0f), Variant(1.0));
    EXPECT_NE(Variant(true), Variant(1));
    // Variant treats two NaN values as equal, unlike the comparison of plain doubles.
    EXPECT_EQ(Variant(std::nan("")), Variant(std::nan("")));

    Variant original(VariantMap{{"list", ValueVector{1, "two", VariantMap{{"deep", 3.5}}}}, {"flag", true}});
    Variant copy = original;
    EXPECT_EQ(copy, original);
    // Overwriting the original shows that the copy keeps its own nested contents.
    original = Variant(7);
    ASSERT_EQ(copy.getType(), Variant::Type::MAP);
    // The reference points into copy, so copy must stay untouched until the last use of list. The
    // move comes after that.
    const ValueVector& list = copy.asValueMap().at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].asValueMap().at("deep").asDouble(), 3.5);
    // Only the innermost number differs, 3.25 against 3.5, so the comparison has to reach through
    // map, list and map.
    EXPECT_NE(copy, Variant(VariantMap{{"list", ValueVector{1, "two", VariantMap{{"deep", 3.25}}}},
                                       {"flag", true}}));

    Variant moved = std::move(copy);
    EXPECT_EQ(moved.asValueMap().size(), 2u);
    moved.clear();
    EXPECT_TRUE(moved.isNull());
}

// The double text form is the one Python's repr gives, checked against Python itself on random bit
// patterns (all exponents, both signs).
TEST(VariantTest, DoubleTextMatchesPythonRepr) {
    datatest::TemporaryDirectory directory;
    // Each output line pairs the bits of a double in hex with its repr, for example
    // 3fe0000000000000 and 0.5. Passing the bits keeps number parsing out of the comparison. The
    // script skips NaN and infinities, and its fixed seed gives the same values on each run.
    const auto result = datatest::runPython(directory, R"(
import random, struct
random.seed(7)
values = [0.5, 100.0, 1e16, 9999999999999998.0, 1e-4, 9.999e-5, 5e-324, 1.7976931348623157e308]
for _ in range(3000):
    bits = random.getrandbits(64)
    value = struct.unpack('<d', struct.pack('<Q', bits))[0]
    if value == value and value not in (float('inf'), float('-inf')):
        values.append(value)
for _ in range(1000):
    values.append(round(random.uniform(-1e6, 1e6), random.randint(0, 6)))
for value in values:
    print('%016x %r' % (struct.unpack('<Q', struct.pack('<d', value))[0], value))
)");
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    std::string bits;
    std::string expected;
    int compared = 0;
    while (lines >> bits >> expected) {
        // The hex digits are turned back into the same 64 bits and reinterpreted, so value is
        // exactly the double Python printed.
        const double value = std::bit_cast<double>(static_cast<uint64_t>(std::stoull(bits, nullptr, 16)));
        ASSERT_EQ(Variant(value).asString(), expected) << bits;
        ++compared;
    }
    // The script prints about 4000 lines: 8 fixed values, nearly 3000 from random bits and 1000
    // rounded ones. This bound fails the test if reading stopped early, which would otherwise look
    // like success.
    EXPECT_GT(compared, 3000);
}

// A float stored in the store goes to the file as <real> and comes back as a double; its text (and
// so the store's digest) must not change on the way.
TEST(VariantTest, FloatTextSurvivesPropertyListRoundTrip) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 generator(11);
    std::uniform_int_distribution<uint32_t> bits;
    VariantMap floats;
    for (int i = 0; i < 20000; ++i) {
        // Taking random bits as a float spreads the values over all exponents. The patterns that
        // are NaN or infinity are skipped on the next line.
        float value = std::bit_cast<float>(bits(generator));
        if (!std::isfinite(value)) continue;
        if (i % 2 == 0) {
            // Also many values of everyday magnitude, not only the extremes random bits give.
            int exponent = 0;
            // frexp() reduces a nonzero value to a magnitude from 0.5 up to 1, and ldexp() gives
            // it a new exponent. As i is even here, i % 40 - 20 runs from -20 to 18, so magnitudes
            // lie between 2^-21 and 2^18.
            value = std::ldexp(std::frexp(value, &exponent), i % 40 - 20);
        }
        const std::string text = Variant(value).asString();
        // This imitates the file in memory: the text is read as a double, and the text of that
        // double must be the same. 0.1f gives "0.1", which reads as the double 0.1 and prints as
        // "0.1" again. Widening the float directly would print 0.10000000149011612.
        const Variant readBack(Variant(text).asDouble());
        ASSERT_EQ(readBack.asString(), text) << "float bits " << std::bit_cast<uint32_t>(value);
        ASSERT_EQ(readBack.asFloat(), value) << text;
        // Only every twentieth value goes through the real serializer. These indices are even, so
        // all of them come from the everyday magnitudes, and the index in the key keeps the keys
        // distinct.
        if (i % 20 == 0) floats["f" + std::to_string(i)] = value;
    }
    const VariantMap read = engine::PropertyList::readMap(engine::PropertyList::serialize(floats));
    ASSERT_EQ(read.size(), floats.size());
    for (const auto& [key, value] : floats) {
        // The kind changes from FLOAT to DOUBLE on the way, so the Variants themselves would
        // compare unequal. Only the texts can be compared.
        ASSERT_EQ(read.at(key).getType(), Variant::Type::DOUBLE) << key;
        EXPECT_EQ(read.at(key).asString(), value.asString()) << key;
    }
}
