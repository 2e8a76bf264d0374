// Shortest round-trip text of floats inside RapidJSON output.
#include "SimJson.h"

#include <charconv>
#include <cmath>

void SimJson::number(float value) {
    if (!std::isfinite(value)) {
        _writer.Null();  // JSON has no infinities or NaN
        return;
    }
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    _writer.RawValue(text, static_cast<size_t>(written.ptr - text), rapidjson::kNumberType);
}
