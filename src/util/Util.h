// Util: the game's shared helpers (table files, random partitions, URL and text helpers).
#pragma once

#include <map>
#include <string>
#include <vector>

// Small helpers that several subsystems share. The namespace is reopened by the scene toolkit for the
// scene helpers (src/scenes/common/SceneUtil.h), which live in the layer that defines them.
namespace Util {

// One row of a table file: column name to cell text.
using CSVRow = std::map<std::string, std::string>;

// Reads a semicolon-separated table file (first line: column names) through the file utilities
// and appends one row per further line to rows; a missing file adds nothing.
void importCSV(const std::string& filename, std::vector<CSVRow>& rows);
// The same for table text already in memory.
void parseCSV(std::string text, std::vector<CSVRow>& rows);

// Splits total into count summands within [minimum, maximum], in random order. Draws exactly
// 2 * count - 1 values from lrand48, which both peers of a two-player battle rely on.
std::vector<int> splitIntIntoRandomSummands(int total, int count, int minimum, int maximum);

// Percent-encodes every byte except letters, digits and ! ' ( ) * ~ (lower-case hex digits).
std::string urlEncode(const std::string& text);

// length upper-case letters and digits, about half of each.
std::string createRandomAlphanumericString(int length);

// Upper-cases a-z and ä, ö, ü in UTF-8 text; everything else (ß too) stays.
std::string stringToUpperCase(const std::string& text);

}  // namespace Util
