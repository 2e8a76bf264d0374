// Store entries as JSON through RapidJSON's writer.
#include "VariantJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <map>
#include <string_view>

#include "engine/base/Utf8.h"

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// JSON text must be UTF-8, and a store file may hold any bytes: each malformed sequence becomes
// U+FFFD by the rule every reader of the game shares, so the output always parses.
void writeString(Writer& writer, std::string_view text, bool asKey) {
    // The sanitized copy is a local that has to outlive the writer call below, since data() points
    // into it. Its size is passed explicitly, so a zero byte inside the text is escaped instead of
    // cutting the string short.
    const std::string valid = engine::Utf8::sanitized(text);
    const auto size = static_cast<rapidjson::SizeType>(valid.size());
    if (asKey) {
        writer.Key(valid.data(), size, true);
    } else {
        writer.String(valid.data(), size, true);
    }
}

// Declared ahead because maps and values recurse into each other: a map writes its values, and a
// value may itself be a map or a vector.
void writeValue(Writer& writer, const engine::Variant& value);

// Sorts pointers to the entries rather than copies of them. The pointers stay good because the
// caller's map is not changed while it is written, and the loop must bind by reference, or they
// would point at a dead temporary. Keys "b", "a" and "B" come out as "B", "a", "b".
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
        // Any other type still has to write something, because a key without a value would break
        // the enclosing object.
        default:
            writer.Null();
            break;
    }
}

}  // namespace

std::string variantMapToJson(const engine::VariantMap& entries) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // Set before the first value is written, so nested levels all indent by two spaces instead of
    // RapidJSON's default of four.
    writer.SetIndent(' ', 2);
    writeMap(writer, entries);
    return std::string(buffer.GetString(), buffer.GetSize());
}
