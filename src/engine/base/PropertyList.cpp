// XML property-list reader and writer on top of pugixml.
#include "engine/base/PropertyList.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Converts between XML property-list text and Variant trees. For reading, load() parses the bytes,
// rootValue() finds the value element, and readValue() picks a conversion by element name, with
// readDict() and readArray() calling it again one level deeper. For writing, writeDocument()
// builds the frame around the root value, and writeValue() recurses by Variant type. Elements with
// unknown names are skipped in reading, and null values inside containers are left out in writing.
const char* const PLIST_DOCTYPE =
    "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// Whitespace-only strings are values too, so a blank text node that is an element's only child is
// kept (the indentation between elements, half of a frame list's nodes, is not); carriage returns
// are kept as they are (the writer does not escape them), so every string survives a round trip.
constexpr unsigned PARSE_OPTIONS = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;

bool isElement(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

bool named(const pugi::xml_node& node, const char* name) {
    // pugixml gives an empty name for a null node, so callers can test a node that was not found
    // without a separate check.
    return std::strcmp(node.name(), name) == 0;
}

// All character data of an element, also when comments or CDATA sections split it.
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

std::string withoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    return text;
}

std::optional<Variant> readValue(const pugi::xml_node& node, int depth);

VariantMap readDict(const pugi::xml_node& node, int depth) {
    VariantMap map;
    // Bounds the recursion: a dictionary nested deeper than MAX_DEPTH comes back empty, while its
    // parent still keeps the entry.
    if (depth > PropertyList::MAX_DEPTH) return map;
    std::optional<std::string> key;
    for (const auto& child : node.children()) {
        if (!isElement(child)) continue;
        if (named(child, "key")) {
            // Of two keys in a row, the later replaces the earlier, which is dropped without a
            // value.
            key = textOf(child);
            continue;
        }
        // A value with no key before it is skipped.
        if (!key) continue;
        // For a duplicate key the last value wins.
        if (auto value = readValue(child, depth + 1))
            map.insert_or_assign(std::move(*key), std::move(*value));
        // Cleared even when the value was unreadable, so that the key cannot attach itself to the
        // element after it.
        key.reset();
    }
    return map;
}

ValueVector readArray(const pugi::xml_node& node, int depth) {
    ValueVector vector;
    if (depth > PropertyList::MAX_DEPTH) return vector;
    for (const auto& child : node.children()) {
        if (!isElement(child)) continue;
        // Unreadable elements leave no gap, so the ones after them move down an index.
        if (auto value = readValue(child, depth + 1)) vector.push_back(std::move(*value));
    }
    return vector;
}

std::optional<Variant> readValue(const pugi::xml_node& node, int depth) {
    if (named(node, "dict")) return Variant(readDict(node, depth));
    if (named(node, "array")) return Variant(readArray(node, depth));
    if (named(node, "string") || named(node, "date")) return Variant(textOf(node));
    // The base64 text stays encoded, as a string; just the blanks and line breaks that wrap it are
    // removed.
    if (named(node, "data")) return Variant(withoutBlanks(textOf(node)));
    // The inner Variant holds the text and asInt() converts it, so Variant's own rules decide what
    // malformed digits give.
    if (named(node, "integer")) return Variant(Variant(textOf(node)).asInt());
    if (named(node, "real")) return Variant(Variant(textOf(node)).asDouble());
    if (named(node, "true")) return Variant(true);
    if (named(node, "false")) return Variant(false);
    return std::nullopt;
}

// The single value element of the document: inside <plist>, or the root itself.
pugi::xml_node rootValue(const pugi::xml_document& document) {
    pugi::xml_node root = document.document_element();
    if (!named(root, "plist")) return root;
    for (const auto& child : root.children()) {
        if (isElement(child)) return child;
    }
    // The null node fails the callers' name tests, so an empty <plist> ends like a root of the
    // wrong kind.
    return {};
}

bool load(pugi::xml_document& document, const char* data, size_t size) {
    if (!data || size == 0) return false;
    // load_buffer works on its own copy, so the caller's bytes stay unchanged. The result converts
    // to true only when the whole text parsed.
    return document.load_buffer(data, size, PARSE_OPTIONS, pugi::encoding_auto);
}

void writeValue(pugi::xml_node parent, const Variant& value);

void writeDict(pugi::xml_node parent, const VariantMap& map) {
    pugi::xml_node dict = parent.append_child("dict");
    std::vector<const VariantMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) {
        // A null has no element to stand for it, so its key goes too; a lone key would break the
        // key and value pairing.
        if (!entry.second.isNull()) entries.push_back(&entry);
    }
    // Sorting pointers makes the output follow the keys rather than the map's own iteration order,
    // without copying entries.
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : entries) {
        dict.append_child("key").text().set(entry->first.c_str());
        writeValue(dict, entry->second);
    }
}

void writeArray(pugi::xml_node parent, const ValueVector& vector) {
    pugi::xml_node array = parent.append_child("array");
    for (const auto& value : vector) {
        // Nulls are dropped here as well: 1, null, 3 is written as two elements and reads back as
        // 1, 3.
        if (!value.isNull()) writeValue(array, value);
    }
}

void writeValue(pugi::xml_node parent, const Variant& value) {
    switch (value.getType()) {
        case Variant::Type::MAP:
            writeDict(parent, value.asValueMap());
            break;
        case Variant::Type::VECTOR:
            writeArray(parent, value.asValueVector());
            break;
        case Variant::Type::BOOLEAN:
            // The element name carries the value, so there is no text to set.
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Variant::Type::INTEGER:
            parent.append_child("integer").text().set(value.asString().c_str());
            break;
        case Variant::Type::FLOAT:
        case Variant::Type::DOUBLE:
            // Both widths share one element, and readValue() brings either back as a double.
            parent.append_child("real").text().set(value.asString().c_str());
            break;
        case Variant::Type::STRING:
            parent.append_child("string").text().set(value.asString().c_str());
            break;
        case Variant::Type::NONE:
            break;
    }
}

// writeRoot fills in the <plist> element, so maps and vectors share the same declaration, doctype
// and output settings.
template <typename Writer>
std::string writeDocument(Writer writeRoot) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    document.append_child(pugi::node_doctype).set_value(PLIST_DOCTYPE);
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeRoot(plist);
    std::ostringstream out;
    document.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

VariantMap PropertyList::readMap(const char* data, size_t size) {
    // Malformed text and an empty dictionary look the same here; parseMap() gives nullopt for the
    // first.
    return parseMap(data, size).value_or(VariantMap{});
}

std::optional<VariantMap> PropertyList::parseMap(const char* data, size_t size) {
    pugi::xml_document document;
    if (!load(document, data, size)) return std::nullopt;
    pugi::xml_node root = rootValue(document);
    // Text that parses but holds some other root, such as an array, is refused too.
    if (!named(root, "dict")) return std::nullopt;
    // The root counts as depth 0 and each container inside it adds one.
    return readDict(root, 0);
}

ValueVector PropertyList::readVector(const char* data, size_t size) {
    pugi::xml_document document;
    if (!load(document, data, size)) return {};
    pugi::xml_node root = rootValue(document);
    return named(root, "array") ? readArray(root, 0) : ValueVector{};
}

std::string PropertyList::serialize(const VariantMap& map) {
    return writeDocument([&](pugi::xml_node plist) { writeDict(plist, map); });
}

std::string PropertyList::serialize(const ValueVector& vector) {
    return writeDocument([&](pugi::xml_node plist) { writeArray(plist, vector); });
}

}  // namespace engine
