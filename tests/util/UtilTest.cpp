// Util: the table reader's quoting rules, the random partition's bounds and draw count, URL
// encoding, random identifiers and upper-casing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/Utf8.h"
#include "support/Utf8Cases.h"
#include "util/Util.h"

namespace {

using Rows = std::vector<Util::CSVRow>;

// The name is printed when a case fails; expected holds one map per data row, keyed by the
// header's cells.
struct CsvCase {
    const char* name;
    std::string text;
    Rows expected;
};

TEST(UtilCsv, ParsesQuotingAndLineEnds) {
    // A cell missing at the end of a row leaves its column out of the map: the row "3" under "a;b"
    // gives only a = "3". An empty quoted cell is present with an empty value.
    const std::vector<CsvCase> cases = {
        {"plain rows, short last row", "a;b\n1;2\n3", {{{"a", "1"}, {"b", "2"}}, {{"a", "3"}}}},
        {"quoted separator", "a;b\n\"x;y\";2", {{{"a", "x;y"}, {"b", "2"}}}},
        {"quoted line feed", "a;b\n\"x\ny\";2", {{{"a", "x\ny"}, {"b", "2"}}}},
        {"CR LF line ends", "a;b\r\n1;2\r\n3;4\r\n", {{{"a", "1"}, {"b", "2"}}, {{"a", "3"}, {"b", "4"}}}},
        {"CR inside quotes dropped", "a\n\"x\r\ny\"", {{{"a", "x\ny"}}}},
        {"doubled quotes", "a;b\n\"say \"\"hi\"\"\";2", {{{"a", "say \"hi\""}, {"b", "2"}}}},
        {"empty quoted cell ends at once",
         "a;b;c\n\"\";x;\"\"\n1;2;3",
         {{{"a", ""}, {"b", "x"}, {"c", ""}}, {{"a", "1"}, {"b", "2"}, {"c", "3"}}}},
        {"only a doubled quote", "a;b\n\"\"\"\";2", {{{"a", "\""}, {"b", "2"}}}},
        {"doubled quote around a separator", "a;b\n\"x\"\";\"\"y\";2", {{{"a", "x\";\"y"}, {"b", "2"}}}},
        {"trailing line feed adds no row", "a\n1\n", {{{"a", "1"}}}},
        {"byte-order mark and blanks trimmed", "\xEF\xBB\xBF a;b\n1;2 \n\t", {{{"a", "1"}, {"b", "2"}}}},
        {"non-ASCII cell text kept",
         "#;de\nk;Gr\xC3\xB6\xC3\x9F"
         "e!",
         {{{"#", "k"},
           {"de",
            "Gr\xC3\xB6\xC3\x9F"
            "e!"}}}},
        {"cells beyond the header dropped", "a\n1;2", {{{"a", "1"}}}},
        {"repeated column name overwrites", "a;a\n1;2", {{{"a", "2"}}}},
        {"header only", "a;b\n", {}},
        {"empty text", "", {}},
    };
    for (const CsvCase& c : cases) {
        Rows rows;
        Util::parseCSV(c.text, rows);
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(UtilCsv, ImportsFileAndAppendsToExistingRows) {
    const auto directory = std::filesystem::path(testing::TempDir()) / "util_csv";
    std::filesystem::create_directories(directory);
    const auto file = directory / "locale.csv";
    std::ofstream(file, std::ios::binary) << "#;en;de\r\nmenu_ok;OK;\"Okay; gut\"\r\n";

    // A row that is already there shows that importing appends and does not clear the list.
    Rows rows = {{{"old", "row"}}};
    Util::importCSV(file.string(), rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Util::CSVRow{{"old", "row"}}));
    EXPECT_EQ(rows[1], (Util::CSVRow{{"#", "menu_ok"}, {"en", "OK"}, {"de", "Okay; gut"}}));

    // A file that does not exist adds nothing and leaves the earlier rows alone.
    Util::importCSV((directory / "missing.csv").string(), rows);
    EXPECT_EQ(rows.size(), 2u);
    std::filesystem::remove_all(directory);
}

// The next lrand48 value after `draws` draws from a generator seeded with `seed`.
long valueAfterDraws(long seed, int draws) {
    // Reseeding resets the one generator the whole process shares, so a caller must take its own
    // next value before calling this.
    srand48(seed);
    for (int i = 0; i < draws; ++i) {
        lrand48();
    }
    return lrand48();
}

TEST(UtilSummands, StayInBoundsSumUpAndDrawTwoNMinusOneValues) {
    struct Bounds {
        int total, count, minimum, maximum;
    };
    // The totals 3 and 15 leave no choice, as every summand must be the minimum 1 or the maximum
    // 5. A count of 1 must return the total itself.
    const std::vector<Bounds> table = {
        {10, 3, 1, 5}, {3, 3, 1, 5}, {15, 3, 1, 5}, {7, 1, 0, 9}, {100, 12, 2, 20}};
    for (const Bounds& b : table) {
        for (long seed = 1; seed <= 200; ++seed) {
            srand48(seed);
            const std::vector<int> summands =
                Util::splitIntIntoRandomSummands(b.total, b.count, b.minimum, b.maximum);
            // Read before valueAfterDraws seeds the generator again. Equal values show that the
            // split made 2n - 1 draws, for example 5 for three summands and 1 for a single one.
            const long next = lrand48();
            ASSERT_EQ(next, valueAfterDraws(seed, 2 * b.count - 1)) << "draw count, total " << b.total;
            ASSERT_EQ(summands.size(), static_cast<size_t>(b.count));
            EXPECT_EQ(std::accumulate(summands.begin(), summands.end(), 0), b.total);
            for (int v : summands) {
                EXPECT_GE(v, b.minimum);
                EXPECT_LE(v, b.maximum);
            }
        }
    }
}

TEST(UtilSummands, FollowTheSharedSequenceExactly) {
    // Both peers must turn the same draws into the same list; these lists are what every release drew.
    struct KnownSplit {
        long seed;
        int total, count, minimum, maximum;
        std::vector<int> summands;
    };
    // The bounds alone would allow many lists: 4 + 3 + 3 and 5 + 1 + 4 both make 10. Any change in
    // the number, order or use of the draws shows up here.
    const std::vector<KnownSplit> table = {
        {20240611, 10, 3, 1, 5, {4, 3, 3}},
        {5, 10, 3, 1, 5, {5, 1, 4}},
        {2024, 20, 5, 1, 9, {1, 1, 5, 5, 8}},
        {42, 100, 12, 2, 20, {13, 2, 15, 20, 2, 2, 10, 2, 2, 13, 17, 2}},
    };
    for (const KnownSplit& k : table) {
        srand48(k.seed);
        EXPECT_EQ(Util::splitIntIntoRandomSummands(k.total, k.count, k.minimum, k.maximum), k.summands)
            << "seed " << k.seed;
    }
}

TEST(UtilText, UrlEncodeKeepsOnlyUnreservedLettersDigitsAndMarks) {
    // The hyphen is escaped as well, and the hex digits are lower case.
    EXPECT_EQ(Util::urlEncode("a b-c"), "a%20b%2dc");
    EXPECT_EQ(Util::urlEncode("AZaz09!'()*~"), "AZaz09!'()*~");
    EXPECT_EQ(Util::urlEncode("_.@&=+/\xC3\xBF"), "%5f%2e%40%26%3d%2b%2f%c3%bf");
    // The length is given because the text starts with a zero byte, which must be encoded and not
    // end the string.
    EXPECT_EQ(Util::urlEncode(std::string("\0\n", 2)), "%00%0a");
}

TEST(UtilText, UpperCaseChangesAsciiAndUmlautsOnly) {
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it.
    EXPECT_EQ(Util::stringToUpperCase("gr\xC3\xB6\xC3\x9F"
                                      "e"),
              "GR\xC3\x96\xC3\x9F"
              "E");                                                                // größe → GRÖßE
    EXPECT_EQ(Util::stringToUpperCase("caf\xC3\xA9"), "CAF\xC3\xA9");              // café → CAFé
    EXPECT_EQ(Util::stringToUpperCase("\xC3\xA4\xC3\xBC!"), "\xC3\x84\xC3\x9C!");  // äü → ÄÜ
    EXPECT_EQ(Util::stringToUpperCase("\xF0\x9F\x98\x80x"), "\xF0\x9F\x98\x80X");  // emoji kept
}

TEST(UtilText, UpperCasingReadsMalformedTextAsReplacementCharacters) {
    // The malformed input and its repaired form must give the same result, which must itself be
    // well-formed UTF-8.
    for (const utf8cases::Case& c : utf8cases::all()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Util::stringToUpperCase(c.input), Util::stringToUpperCase(c.sanitized));
        EXPECT_TRUE(engine::Utf8::isWellFormed(Util::stringToUpperCase(c.input)));
    }
}

TEST(UtilText, RandomAlphanumericStringFollowsTheSharedDraws) {
    const long seed = 77;
    srand48(seed);
    const std::string text = Util::createRandomAlphanumericString(64);
    // Equal to the value after 64 draws, so each character costs exactly one draw, and whatever
    // draws next stays in step.
    const long next = lrand48();
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(next, valueAfterDraws(seed, 64));

    // Seeding again replays the same draws, one for each character of the text.
    srand48(seed);
    for (const char c : text) {
        // lrand48 returns values from 0 up to but not including 2^31, so 2^30 splits them in half:
        // the lower half gives a letter, the upper half a digit.
        const bool letter = lrand48() < (1L << 30);
        if (letter) {
            EXPECT_TRUE(c >= 'A' && c <= 'Z') << c;
        } else {
            EXPECT_TRUE(c >= '0' && c <= '9') << c;
        }
    }
    EXPECT_TRUE(Util::createRandomAlphanumericString(0).empty());
}

}  // namespace
