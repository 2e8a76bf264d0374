// Store entries as JSON through RapidJSON's writer.
#include "VariantJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are not well-formed).
size_t sequenceLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0u) != 0x80u) return 0;
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return overlong || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

// JSON text must be UTF-8, and a store file may hold any bytes: each byte that is not part of a
// well-formed sequence becomes U+FFFD, so the output always parses.
std::string wellFormed(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            ++i;
        } else {
            result.append(text.substr(i, length));
            i += length;
        }
    }
    return result;
}

void writeString(Writer& writer, std::string_view text, bool asKey) {
    const std::string valid = wellFormed(text);
    const auto size = static_cast<rapidjson::SizeType>(valid.size());
    if (asKey) {
        writer.Key(valid.data(), size, true);
    } else {
        writer.String(valid.data(), size, true);
    }
}

void writeValue(Writer& writer, const engine::Variant& value);

void writeMap(Writer& writer, const engine::VariantMap& entries) {
    const std::map<std::string, const engine::Variant*> ordered = [&] {
        std::map<std::string, const engine::Variant*> sorted;
        for (const auto& [key, value] : entries) {
            sorted.emplace(key, &value);
        }
        return sorted;
    }();
    writer.StartObject();
    for (const auto& [key, value] : ordered) {
        writeString(writer, key, true);
        writeValue(writer, *value);
    }
    writer.EndObject();
}

void writeValue(Writer& writer, const engine::Variant& value) {
    using Type = engine::Variant::Type;
    switch (value.getType()) {
        case Type::BOOLEAN:
            writer.Bool(value.asBool());
            break;
        case Type::INTEGER:
            writer.Int(value.asInt());
            break;
        case Type::FLOAT:
        case Type::DOUBLE:
            writer.Double(value.asDouble());
            break;
        case Type::STRING:
            writeString(writer, value.asString(), false);
            break;
        case Type::VECTOR:
            writer.StartArray();
            for (const engine::Variant& item : value.asValueVector()) {
                writeValue(writer, item);
            }
            writer.EndArray();
            break;
        case Type::MAP:
            writeMap(writer, value.asValueMap());
            break;
        default:
            writer.Null();
            break;
    }
}

}  // namespace

std::string variantMapToJson(const engine::VariantMap& entries) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 2);
    writeMap(writer, entries);
    return std::string(buffer.GetString(), buffer.GetSize());
}
