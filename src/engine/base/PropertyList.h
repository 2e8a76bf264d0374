// PropertyList: reading and writing XML property lists as Variant maps and vectors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/base/Variant.h"

namespace engine {

// Frame lists, the store and small settings files are XML property lists; this turns their text
// into Variants and back.
//
// Reading: dict → map, array → vector, string → string, integer → int (clamped), real → double,
// true/false → bool, date and data → their text (data without blanks). The root is the one element
// inside <plist> (or a bare <dict>/<array>). Anything that is not a well-formed list of the asked
// kind reads as an empty container; unknown elements and keys without a value are skipped, and
// containers nested deeper than MAX_DEPTH are left empty. Reading never throws or crashes.
//
// Writing: the standard plist 1.0 document (XML declaration, Apple's DOCTYPE, tab indentation),
// readable by any plist reader. Keys are written in byte-wise sorted order so the same map always
// gives the same file; floats and doubles become <real> with the Variant's text form; null values
// (and their keys) are left out, since a key without a value is not a valid property list.
// Strings are written byte for byte; control characters become character references, which this
// reader takes back but strict XML readers refuse (plists cannot hold them), and a NUL ends a string.
class PropertyList {
public:
    static constexpr int MAX_DEPTH = 128;

    static VariantMap readMap(const char* data, size_t size);
    // The same, but nothing when the text is not a well-formed list with a dict at its root, so a
    // caller can tell a damaged file from an empty one.
    static std::optional<VariantMap> parseMap(const char* data, size_t size);
    static std::optional<VariantMap> parseMap(const std::string& text) {
        return parseMap(text.data(), text.size());
    }
    static VariantMap readMap(const std::string& text) { return readMap(text.data(), text.size()); }
    static ValueVector readVector(const char* data, size_t size);
    static ValueVector readVector(const std::string& text) { return readVector(text.data(), text.size()); }

    static std::string serialize(const VariantMap& map);
    static std::string serialize(const ValueVector& vector);
};

}  // namespace engine
