// Language choice and text conversion for the locale table.
#include "util/LocaleTable.h"

namespace {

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

void LocaleTable::fill(const std::vector<Util::CSVRow>& rows, const std::string& language,
                       std::map<std::string, std::string>& target) {
    for (const Util::CSVRow& row : rows) {
        const std::string key = cellOrEmpty(row, KEY_COLUMN);
        std::string text = cellOrEmpty(row, language);
        if (key.rfind(UNCHANGED_KEY_PREFIX, 0) != 0) {
            text = Util::stringToUpperCase(text);
        }
        target[key] = text;
    }
}
