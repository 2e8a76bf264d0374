// JSON output for the simulator: a RapidJSON writer with floats in their shortest form.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

// Writes single-precision values as their shortest round-trip text (0.05, not 0.0500000007).
class SimJson {
public:
    SimJson() : _writer(_buffer) {}

    rapidjson::Writer<rapidjson::StringBuffer>& writer() { return _writer; }
    void key(const char* name) { _writer.Key(name); }
    void number(float value);
    void integer(long long value) { _writer.Int64(value); }
    void boolean(bool value) { _writer.Bool(value); }
    void string(const std::string& value) {
        _writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    // The document followed by a line feed.
    std::string text() const { return std::string(_buffer.GetString(), _buffer.GetSize()) + "\n"; }

private:
    rapidjson::StringBuffer _buffer;
    rapidjson::Writer<rapidjson::StringBuffer> _writer;
};
