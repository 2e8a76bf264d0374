// Util's table reader, random partition, URL encoding, random identifiers and upper-casing.
#include "util/Util.h"

#include <cstdlib>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/Utf8.h"
#include "util/StringHelpers.h"

void Util::importCSV(const std::string& filename, std::vector<CSVRow>& rows) {
    parseCSV(engine::FileUtils::getInstance()->getStringFromFile(filename), rows);
}

void Util::parseCSV(std::string text, std::vector<CSVRow>& rows) {
    vorn::trimString(text);
    text += ';';

    std::vector<std::string> columns;
    bool inQuotes = false;
    // The previous byte closed a quoted section; a quote right after it is a doubled quote.
    bool afterClosingQuote = false;
    bool inHeader = true;
    size_t column = 0;
    std::string cell;

    auto endCell = [&] {
        if (inHeader) {
            columns.push_back(std::move(cell));
        } else if (column < columns.size()) {
            // Cells beyond the header's columns have no name to be stored under; they are dropped.
            rows.back()[columns[column]] = std::move(cell);
        }
        cell.clear();
        ++column;
    };

    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            // Inside quotes a doubled quote is one quote character and the cell stays quoted, so an
            // empty quoted cell ("") is simply empty.
            if (inQuotes) {
                inQuotes = false;
                afterClosingQuote = true;
            } else {
                if (afterClosingQuote) cell += '"';
                inQuotes = true;
                afterClosingQuote = false;
            }
            continue;
        }
        afterClosingQuote = false;
        if (inQuotes) {
            if (byte > 31 || c == '\n') {
                cell += c;
            }
        } else if (c == ';') {
            endCell();
        } else if (c == '\n') {
            endCell();
            rows.emplace_back();
            column = 0;
            inHeader = false;
        } else if (byte > 31) {
            cell += c;
        }
    }
}

std::vector<int> Util::splitIntIntoRandomSummands(int total, int count, int minimum, int maximum) {
    std::vector<int> summands;
    summands.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    int rest = total;
    for (int j = 1; j <= count; ++j) {
        int low = rest - (count - j) * maximum;
        if (low < minimum) {
            low = minimum;
        }
        int high = rest - (count - j) * minimum;
        if (high > maximum) {
            high = maximum;
        }
        // The last draw is made even though it cannot change the value: peers count draws.
        const int value = low + static_cast<int>(lrand48() % (high - low + 1));
        summands.push_back(value);
        rest -= value;
    }
    for (int i = count - 1; i >= 1; --i) {
        const int k = static_cast<int>(lrand48() % (i + 1));
        std::swap(summands[i], summands[k]);
    }
    return summands;
}

std::string Util::urlEncode(const std::string& text) {
    static const char HEX_DIGITS[] = "0123456789abcdef";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letterOrDigit =
            (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (letterOrDigit || c == '!' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += HEX_DIGITS[byte >> 4];
            encoded += HEX_DIGITS[byte & 0x0F];
        }
    }
    return encoded;
}

std::string Util::createRandomAlphanumericString(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        // The letter-or-digit choice comes from the shared lrand48 sequence, the character itself
        // from the engine's generator.
        const double choice = static_cast<double>(lrand48()) / 2147483648.0;
        if (choice < 0.5) {
            text += static_cast<char>('A' + engine::RandomHelper::randomInt(0, 25));
        } else {
            text += static_cast<char>('0' + engine::RandomHelper::randomInt(0, 9));
        }
    }
    return text;
}

std::string Util::stringToUpperCase(const std::string& text) {
    std::u32string codes = engine::Utf8::toCodePoints(text);
    for (char32_t& code : codes) {
        // a-z, and ä, ö, ü: the umlauts sit 0x20 above their capitals as the ASCII letters do.
        if ((code >= U'a' && code <= U'z') || code == U'\u00E4' || code == U'\u00F6' || code == U'\u00FC') {
            code -= 0x20;
        }
    }
    return engine::Utf8::fromCodePoints(codes);
}
