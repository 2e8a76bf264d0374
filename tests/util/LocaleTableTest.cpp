// Language choice and the upper-casing rule of the locale table.
#include <gtest/gtest.h>

#include "util/LocaleTable.h"

namespace {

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
    const std::pair<const char*, const char*> cases[] = {
        {"de-DE", "de"}, {"DE", "de"}, {"de", "de"}, {"en_GB", "en"}, {"fr", "en"}, {"d", "en"}, {"", "en"},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(LocaleTable::chooseLanguage(code, rows), expected) << code;
    }
    EXPECT_EQ(LocaleTable::chooseLanguage("de", {}), "en");
}

TEST(LocaleTableTest, UpperCasesAllButSystemKeysAndLaterRowsWin) {
    std::map<std::string, std::string> locale;
    LocaleTable::fill(sampleRows(), "de", locale);
    EXPECT_EQ(locale.at("menu_ok"), "JAWOHL");
    EXPECT_EQ(locale.at("system_error"), "Nochmal");
    EXPECT_EQ(locale.at("title_system"), "GRÖßE");
    EXPECT_EQ(locale.size(), 3u);
}

}  // namespace
