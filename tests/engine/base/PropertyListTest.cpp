// PropertyList: round trips, the written document, interchange with Python's plistlib, bad input.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/DataTestSupport.h"
#include "engine/base/PropertyList.h"

using engine::PropertyList;
using engine::ValueVector;
using engine::Variant;
using engine::VariantMap;

namespace {

// Every kind the reader produces, with text that needs escaping and nesting on both sides.
VariantMap sampleMap() {
    // The Python script further down repeats these values as its expected dictionary, so a change
    // here has to be made there too. The integer limits and 0.1 would show a loss of range or of
    // digits, and the blank text would show trimming.
    return VariantMap{
        {"name", "Pyravel <&> \"quoted\" 'single'"},
        {"unicode", "Eisb\xc3\xa4r \xe2\x9c\x93"},
        {"blank", "  \t "},
        {"empty", ""},
        {"lines", "first\nsecond"},
        {"count", 42},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"ratio", 0.1},
        {"negative", -2.5e-7},
        {"yes", true},
        {"no", false},
        {"list", ValueVector{1, "two", 3.0, ValueVector{}, VariantMap{{"inner", "x"}}}},
        {"nested", VariantMap{{"empty map", VariantMap{}}, {"deeper", VariantMap{{"k", ValueVector{true}}}}}},
        {"", "empty key"},
    };
}

}  // namespace

TEST(PropertyListTest, MapsAndVectorsRoundTrip) {
    const VariantMap map = sampleMap();
    EXPECT_EQ(PropertyList::readMap(PropertyList::serialize(map)), map);

    // A vector as the root element, with empty vectors nested inside each other: the innermost one
    // has to come back as an empty vector and not vanish.
    const ValueVector vector{Variant(map), 5, "five", ValueVector{ValueVector{ValueVector{}}}};
    EXPECT_EQ(PropertyList::readVector(PropertyList::serialize(vector)), vector);

    // Floats come back as doubles of the same value; null entries are left out.
    const VariantMap read = PropertyList::readMap(PropertyList::serialize(
        VariantMap{{"f", 0.75f}, {"gone", Variant()}, {"list", ValueVector{Variant(), 1}}}));
    // Leaving out the null entry moves the ones after it, so 1 is now the first element. 0.75 is
    // exact in both float and double, which allows a plain comparison.
    EXPECT_EQ(read, (VariantMap{{"f", 0.75}, {"list", ValueVector{1}}}));
}

TEST(PropertyListTest, WritesTheStandardDocumentWithSortedKeys) {
    VariantMap forward;
    VariantMap backward;
    // The same 50 entries are inserted in opposite orders, which may leave the two maps iterating
    // differently. Equal output then shows that the text depends on the content alone.
    for (int i = 0; i < 50; ++i) forward["key" + std::to_string(i)] = i;
    for (int i = 49; i >= 0; --i) backward["key" + std::to_string(i)] = i;
    const std::string text = PropertyList::serialize(forward);
    EXPECT_EQ(text, PropertyList::serialize(backward));

    // Fixes the output to the byte, with tabs for nesting and a space inside the boolean element.
    // The keys are given as b, a, c and must come out sorted.
    EXPECT_EQ(PropertyList::serialize(VariantMap{{"b", 1}, {"a", true}, {"c", "x"}}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "\t<dict>\n"
              "\t\t<key>a</key>\n"
              "\t\t<true />\n"
              "\t\t<key>b</key>\n"
              "\t\t<integer>1</integer>\n"
              "\t\t<key>c</key>\n"
              "\t\t<string>x</string>\n"
              "\t</dict>\n"
              "</plist>\n");
}

// What the engine writes, Python's plistlib reads with the same values.
TEST(PropertyListTest, PythonReadsWhatTheEngineWrites) {
    datatest::TemporaryDirectory directory;
    const std::string file = directory.write("engine.plist", PropertyList::serialize(sampleMap()));
    const auto result = datatest::runPython(directory, R"(
import plistlib, sys
expected = {
    "name": "Pyravel <&> \"quoted\" 'single'", "unicode": "Eisb\u00e4r \u2713", "blank": "  \t ",
    "empty": "", "lines": "first\nsecond", "count": 42, "min": -2147483648, "max": 2147483647,
    "ratio": 0.1, "negative": -2.5e-07, "yes": True, "no": False,
    "list": [1, "two", 3.0, [], {"inner": "x"}],
    "nested": {"empty map": {}, "deeper": {"k": [True]}}, "": "empty key",
}
with open(sys.argv[1], "rb") as f:
    actual = plistlib.load(f)
if actual != expected or type(actual["ratio"]) is not float or type(actual["count"]) is not int:
    print(repr(actual))
    sys.exit(1)
)",
                                            {file});
    // On a mismatch the script prints what it read and exits with 1, so the failure message shows
    // the actual dictionary.
    EXPECT_EQ(result.status, 0) << result.output;
}

// What plistlib writes (its own layout, dates and base64 data included), the engine reads.
TEST(PropertyListTest, ReadsWhatPythonWrites) {
    datatest::TemporaryDirectory directory;
    const std::string file = directory.file("python.plist");
    // The 80 bytes give 108 base64 characters, enough for plistlib to break them over several
    // lines. The script also prints the unbroken form, so the expected value comes from Python and
    // is not written out here.
    const auto result = datatest::runPython(directory, R"(
import base64, datetime, plistlib, sys
value = {
    "text": "a < b & c", "int": -12, "big": 2**40, "real": 2.5, "whole": 3.0, "on": True, "off": False,
    "when": datetime.datetime(2024, 1, 2, 3, 4, 5), "bytes": bytes([0, 1, 2, 255] * 20),
    "list": [1, [2, {"x": "y"}], {}], "space": " ",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(value, f)
print(base64.b64encode(value["bytes"]).decode())
)",
                                            {file});
    // Fatal, because both the file and the printed base64 line are needed below.
    ASSERT_EQ(result.status, 0) << result.output;
    std::ifstream in(file);
    // Stream buffer iterators pass on every character, white space included, so the layout reaches
    // the reader unchanged.
    const VariantMap read = PropertyList::readMap(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // 2**40 does not fit an int and is held at INT_MAX instead of wrapping. The whole number 3.0
    // stays a real because plistlib writes it as one, and the date arrives as its plain text.
    const VariantMap expected{
        {"text", "a < b & c"},
        {"int", -12},
        {"big", INT_MAX},
        {"real", 2.5},
        {"whole", 3.0},
        {"on", true},
        {"off", false},
        {"when", "2024-01-02T03:04:05Z"},
        // plistlib breaks base64 into indented lines; the reader joins them again.
        {"bytes", result.output.substr(0, result.output.find('\n'))},
        {"list", ValueVector{1, ValueVector{2, VariantMap{{"x", "y"}}}, VariantMap{}}},
        {"space", " "},
    };
    EXPECT_EQ(read, expected);
}

TEST(PropertyListTest, BadInputGivesEmptyContainers) {
    // Broken XML stands beside well-formed documents with the wrong root or no content. The third
    // text has an explicit length of 10 because it starts with a zero byte. The fourth holds a
    // complete entry before it breaks off, yet that entry must not be returned.
    const std::string broken[] = {
        "",
        "not xml at all",
        std::string("\x00\x01<plist>\xff", 10),
        "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",
        "<plist version=\"1.0\"><array><integer>1</integer></array></plist>",
        "<plist version=\"1.0\"></plist>",
        "<other><key>a</key><integer>1</integer></other>",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
    };
    for (const auto& text : broken) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(PropertyList::readMap(text).empty());
    }
    // The null pointer comes with a length of 10, so the length alone must not lead to a read.
    EXPECT_TRUE(PropertyList::readMap(nullptr, 10).empty());
    // The root type has to match the call in this direction too: a dict gives no vector.
    EXPECT_TRUE(PropertyList::readVector("<plist><dict/></plist>").empty());

    // Entities are never resolved, so a list cannot pull other files in: the reference stays text.
    const VariantMap entity = PropertyList::readMap(
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<plist><dict><key>a</key><string>&e;</string></dict></plist>");
    EXPECT_EQ(entity, (VariantMap{{"a", "&e;"}}));
}

TEST(PropertyListTest, ReadsLenientlyWhatItUnderstands) {
    // Unknown elements and keys without a value are skipped; comments do not split text; a bare dict
    // root is accepted; integers and reals keep what reads as a number.
    const VariantMap map = PropertyList::readMap(
        "<dict><key>lonely</key><key>a</key><string>x<!-- note -->y</string>"
        "<key>odd</key><unknown/><key>n</key><integer> 17 </integer><key>r</key><real>1.5e1</real>"
        "<key>bad</key><integer>abc</integer><key>cdata</key><string><![CDATA[<raw>]]></string></dict>");
    // lonely is followed by another key, so it is dropped and does not take the value of a. The
    // spaces around 17 are ignored and 1.5e1 reads as 15. An integer that is not a number keeps
    // its key with the value 0, while an unknown element takes its key with it.
    EXPECT_EQ(map, (VariantMap{{"a", "xy"}, {"n", 17}, {"r", 15.0}, {"bad", 0}, {"cdata", "<raw>"}}));
}

TEST(PropertyListTest, DeepNestingIsCutOffWithoutCrashing) {
    // Every array opened here is closed again, so the text is well formed and only its depth of
    // 20000 is unusual. A reader that recursed without a limit could run out of stack.
    std::string text = "<plist><dict><key>root</key>";
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) text += "<array>";
    text += "<integer>1</integer>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    text += "</dict></plist>";
    const VariantMap map = PropertyList::readMap(text);
    // The key has to survive although its content is cut. This is fatal because at() below would
    // throw without it.
    ASSERT_EQ(map.count("root"), 1u);
    int levels = 0;
    const Variant* value = &map.at("root");
    // Follows the first element downwards, counting each vector that has content, and stops at an
    // empty vector or at another type. The pointer leads into map, which stays unchanged
    // meanwhile.
    while (value->getType() == Variant::Type::VECTOR && !value->asValueVector().empty()) {
        value = &value->asValueVector().front();
        ++levels;
    }
    EXPECT_LE(levels, PropertyList::MAX_DEPTH);
    // The lower bound rules out a reader that meets the limit by throwing the nested content away.
    EXPECT_GT(levels, PropertyList::MAX_DEPTH / 2);
}
