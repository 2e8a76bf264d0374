// Turns the rows of the locale table file into the text map for the player's language.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "util/Util.h"

// Launch reads "data/locale.csv" once; this keeps the language choice and the upper-casing rule
// in one place so that the host's string requests see exactly what the scenes see.
class LocaleTable {
public:
    LocaleTable() = delete;

    // The table holds a few hundred short texts per language; a larger file is not the table.
    static constexpr size_t MAX_BYTES = 4 * 1024 * 1024;

    // The first two characters of the engine's language code, ASCII letters lower-cased; "en"
    // when the table's first row has no column of that name.
    static std::string chooseLanguage(const std::string& engineLanguageCode,
                                      const std::vector<Util::CSVRow>& rows);

    // Why the file's text (and its rows, as parsed) cannot be the whole table, or "" when it looks
    // complete: empty, without the key column, an entry with fewer cells than the header names, or
    // a last line without its line feed (a file cut short inside its last cell).
    static std::string findDamage(const std::string& text, const std::vector<Util::CSVRow>& rows);

    // Sets target[key] for every row in file order (a later row replaces an earlier one). Texts
    // are upper-cased for display unless their key begins with "system".
    static void fill(const std::vector<Util::CSVRow>& rows, const std::string& language,
                     std::map<std::string, std::string>& target);
};
