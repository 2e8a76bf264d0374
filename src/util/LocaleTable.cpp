// Language choice and text conversion for the locale table.
#include "util/LocaleTable.h"

#include <set>

namespace {

// The language code is reduced to a column name, the raw text is compared with its parsed rows to
// detect a truncated file, and the chosen column is copied into the target map. The functions
// share no state. Filling does not check for damage: a missing cell simply becomes an empty text.
const char* const KEY_COLUMN = "#";
const char* const FALLBACK_LANGUAGE = "en";
const char* const UNCHANGED_KEY_PREFIX = "system";

std::string cellOrEmpty(const Util::CSVRow& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

}  // namespace

std::string LocaleTable::chooseLanguage(const std::string& engineLanguageCode,
                                        const std::vector<Util::CSVRow>& rows) {
    // "PT-br" becomes "pt"; a code shorter than two characters is kept whole.
    std::string language = engineLanguageCode.substr(0, 2);
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (rows.empty() || rows.front().count(language) == 0) {
        return FALLBACK_LANGUAGE;
    }
    return language;
}

std::string LocaleTable::findDamage(const std::string& text, const std::vector<Util::CSVRow>& rows) {
    if (text.empty()) return "it is empty";
    // The header holds plain names; bytes below 32 are dropped as the table reader drops them.
    std::set<std::string> columns;
    std::string name;
    // The added ";" closes the last column name, which would otherwise never be inserted. A
    // carriage return before the line feed is dropped with the other control bytes.
    for (const char c : text.substr(0, text.find('\n')) + ';') {
        if (c == ';') {
            columns.insert(name);
            name.clear();
        } else if (static_cast<unsigned char>(c) > 31) {
            name += c;
        }
    }
    if (columns.count(KEY_COLUMN) == 0) return "it has no \"#\" column";
    if (text.back() != '\n') return "its last line is cut short";
    for (size_t i = 0; i < rows.size(); ++i) {
        // The set holds a repeated header name once, just as a row keyed by column name does, so
        // the two sizes stay comparable.
        if (rows[i].size() != columns.size()) {
            return "entry " + std::to_string(i + 1) + " (\"" + cellOrEmpty(rows[i], KEY_COLUMN) + "\") has " +
                   std::to_string(rows[i].size()) + " of " + std::to_string(columns.size()) + " cells";
        }
    }
    return "";
}

void LocaleTable::fill(const std::vector<Util::CSVRow>& rows, const std::string& language,
                       std::map<std::string, std::string>& target) {
    for (const Util::CSVRow& row : rows) {
        const std::string key = cellOrEmpty(row, KEY_COLUMN);
        std::string text = cellOrEmpty(row, language);
        // Searching backwards from position 0 can match only at the start, so a key with "system"
        // further in is still upper-cased.
        if (key.rfind(UNCHANGED_KEY_PREFIX, 0) != 0) {
            text = Util::stringToUpperCase(text);
        }
        target[key] = text;
    }
}
