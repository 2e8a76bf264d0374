// Language choice and the upper-casing rule of the locale table.
#include <gtest/gtest.h>

#include "util/LocaleTable.h"

namespace {

// The "#" column holds the keys. The rows include a repeated key, one key that starts with
// "system" and one that only ends with it.
std::vector<Util::CSVRow> sampleRows() {
    std::vector<Util::CSVRow> rows;
    Util::parseCSV(
        "#;en;de\n"
        "menu_ok;Ok;Gut\n"
        "system_error;Try again;Nochmal\n"
        "title_system;Größe;größe\n"
        "menu_ok;Okay;Jawohl\n",
        rows);
    return rows;
}

TEST(LocaleTableTest, ChoosesColumnFromFirstTwoLettersOrFallsBackToEnglish) {
    const auto rows = sampleRows();
    // Case and anything after the second letter do not matter. "fr" has no column here and "d" is
    // too short, so both give "en".
    const std::pair<const char*, const char*> cases[] = {
        {"de-DE", "de"}, {"DE", "de"}, {"de", "de"}, {"en_GB", "en"}, {"fr", "en"}, {"d", "en"}, {"", "en"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(LocaleTable::chooseLanguage(code, rows), expected) << code;
    }
    // Without rows there are no columns to choose from, and the answer is still "en".
    EXPECT_EQ(LocaleTable::chooseLanguage("de", {}), "en");
}

TEST(LocaleTableTest, UpperCasesAllButSystemKeysAndLaterRowsWin) {
    std::map<std::string, std::string> locale;
    LocaleTable::fill(sampleRows(), "de", locale);
    // "Gut" from the first menu_ok row is replaced by "Jawohl" from the last, then upper-cased.
    EXPECT_EQ(locale.at("menu_ok"), "JAWOHL");
    EXPECT_EQ(locale.at("system_error"), "Nochmal");
    // Ending in "system" does not exempt a key from upper-casing. The ß stays as it is.
    EXPECT_EQ(locale.at("title_system"), "GRÖßE");
    EXPECT_EQ(locale.size(), 3u);
}

TEST(LocaleTableTest, FindsATableCutShortOrWithoutItsKeys) {
    // The second text is a part of the expected report, or empty for an intact table.
    const std::pair<const char*, const char*> cases[] = {
        {"#;en;de\nmenu_ok;Ok;Gut\nsystem_error;\"Two\nlines; quoted\";Zwei\n", ""},
        {"#;en;de\r\nmenu_ok;Ok;Gut\r\n", ""},
        {"", "empty"},
        {"key;en\nmenu_ok;Ok\n", "no \"#\" column"},
        {"#;en;de\nmenu_ok;Ok;Gut\nsystem_error;Try ag", "cut short"},
        {"#;en;de\nmenu_ok;Ok\nsystem_error;Try again;Nochmal\n", "entry 1 (\"menu_ok\") has 2 of 3 cells"},
        {"#;en;de\nmenu_ok;Ok;Gut\nsystem_error;\"Try\n", "entry 2 (\"system_error\") has 1 of 3 cells"},
    };
    for (const auto& [text, damage] : cases) {
        std::vector<Util::CSVRow> rows;
        Util::parseCSV(text, rows);
        const std::string found = LocaleTable::findDamage(text, rows);
        // An empty string is found in any text, so intact tables need an exact comparison.
        if (*damage == '\0') {
            EXPECT_EQ(found, "") << text;
        } else {
            EXPECT_NE(found.find(damage), std::string::npos) << text << " gave " << found;
        }
    }
}

}  // namespace
