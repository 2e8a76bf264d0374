// Reading the frame geometry of atlas frame lists, versions 0 to 3.
#include "engine/AtlasFrameList.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/base/GeometryString.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Turns a loaded frame list into uniform, validated frame records. readFrames() checks the list's
// format, passes each map entry to the reader for that format and sorts the results by name. The
// format readers just extract values and give nothing when the main rectangle is missing or
// unreadable; the checks common to all formats follow in readFrame(). Missing keys are read
// through the shared null variant, so the lookups need no separate branches.
const Variant& entry(const VariantMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

float number(const VariantMap& map, const char* key) {
    return entry(map, key).asFloat();
}

std::string text(const VariantMap& map, const char* key) {
    return entry(map, key).asString();
}

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

std::optional<AtlasFrame> readFormat0(const VariantMap& frame) {
    // Width and height are required here; the other keys may be absent and are then read from the
    // null variant.
    if (entry(frame, "width").isNull() || entry(frame, "height").isNull()) return std::nullopt;
    AtlasFrame result;
    result.rect =
        Rect(number(frame, "x"), number(frame, "y"), number(frame, "width"), number(frame, "height"));
    result.offset = Vec2(number(frame, "offsetX"), number(frame, "offsetY"));
    // The sign of the original size is dropped, so -64 by 32 becomes 64 by 32 and is not mistaken
    // below for a missing size.
    result.originalSize =
        Size(std::fabs(number(frame, "originalWidth")), std::fabs(number(frame, "originalHeight")));
    return result;
}

// Formats 1 and 2 share their keys, but the rotation flag is honoured for format 2 alone.
std::optional<AtlasFrame> readFormat1Or2(const VariantMap& frame, bool rotatable) {
    auto rect = parseRect(text(frame, "frame"));
    if (!rect) return std::nullopt;
    AtlasFrame result;
    result.rect = *rect;
    result.rotated = rotatable && entry(frame, "rotated").asBool();
    result.offset = PointFromString(text(frame, "offset"));
    result.originalSize = SizeFromString(text(frame, "sourceSize"));
    return result;
}

std::optional<AtlasFrame> readFormat3(const VariantMap& frame) {
    auto textureRect = parseRect(text(frame, "textureRect"));
    if (!textureRect) return std::nullopt;
    AtlasFrame result;
    // The size comes from "spriteSize" when that parses, otherwise from the texture rectangle; the
    // origin is taken from the texture rectangle in both cases.
    const Size size = parseSize(text(frame, "spriteSize")).value_or(textureRect->size);
    result.rect = Rect(textureRect->origin, size);
    result.rotated = entry(frame, "textureRotated").asBool();
    result.offset = PointFromString(text(frame, "spriteOffset"));
    result.originalSize = SizeFromString(text(frame, "spriteSourceSize"));
    for (const auto& alias : entry(frame, "aliases").asValueVector()) {
        // Aliases that are empty or not strings are dropped without rejecting the frame.
        if (alias.getType() == Variant::Type::STRING && !alias.asString().empty()) {
            result.aliases.push_back(alias.asString());
        }
    }
    return result;
}

std::optional<AtlasFrame> readFrame(const VariantMap& frame, int format) {
    std::optional<AtlasFrame> read;
    switch (format) {
        case 0:
            read = readFormat0(frame);
            break;
        case 1:
        case 2:
            read = readFormat1Or2(frame, format == 2);
            break;
        // readFrames() has already refused formats outside 0 to 3, so this branch stands for
        // format 3.
        default:
            read = readFormat3(frame);
            break;
    }
    if (!read) return std::nullopt;
    AtlasFrame& result = *read;
    // The finiteness tests are needed beside the sign tests because NaN compares false with
    // everything and would pass "< 0". A rectangle of zero size is accepted.
    if (!finite(result.rect) || result.rect.size.width < 0 || result.rect.size.height < 0 ||
        !std::isfinite(result.offset.x) || !std::isfinite(result.offset.y) ||
        !std::isfinite(result.originalSize.width) || !std::isfinite(result.originalSize.height)) {
        return std::nullopt;
    }
    // Lists that leave the original size out mean an untrimmed picture.
    if (result.originalSize.width <= 0 || result.originalSize.height <= 0)
        result.originalSize = result.rect.size;
    return result;
}

}  // namespace

int AtlasFrameList::getFormat(const VariantMap& list) {
    return entry(entry(list, "metadata").asValueMap(), "format").asInt();
}

std::string AtlasFrameList::getTextureFileName(const VariantMap& list) {
    // This reference points into the list, which must therefore outlive its use here.
    const VariantMap& metadata = entry(list, "metadata").asValueMap();
    std::string name = text(metadata, "realTextureFileName");
    return name.empty() ? text(metadata, "textureFileName") : name;
}

std::vector<AtlasFrame> AtlasFrameList::readFrames(const VariantMap& list) {
    std::vector<AtlasFrame> frames;
    const int format = getFormat(list);
    // The range is checked once for the whole list, since a wrong format would make each entry
    // look malformed.
    if (format < 0 || format > MAX_FORMAT) {
        log("AtlasFrameList: unsupported format %d", format);
        return frames;
    }
    for (const auto& [name, value] : entry(list, "frames").asValueMap()) {
        // Entries that are not maps are passed over silently, while maps that fail to read are
        // logged.
        if (value.getType() != Variant::Type::MAP) continue;
        auto frame = readFrame(value.asValueMap(), format);
        if (!frame) {
            log("AtlasFrameList: skipping the malformed frame \"%s\"", name.c_str());
            continue;
        }
        frame->name = name;
        frames.push_back(std::move(*frame));
    }
    // Sorting makes the result independent of the order in which the map is walked.
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return frames;
}

}  // namespace engine
