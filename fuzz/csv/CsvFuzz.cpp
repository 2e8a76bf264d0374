// Fuzz target: arbitrary bytes through the table reader, which must never crash or invent rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Util::CSVRow> rows;
    Util::parseCSV(text, rows);
    // Every row starts at a line feed, so there are never more rows than line feeds.
    if (rows.size() > static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) {
        std::abort();
    }
    return 0;
}
