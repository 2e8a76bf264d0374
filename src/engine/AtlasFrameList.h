// AtlasFrameList: the frames a property-list frame list describes, before any texture is involved.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Variant.h"
#include "engine/base/Vec2.h"

namespace engine {

// Frame lists come in four versions of the common atlas format; this reads all of them into one
// shape (the geometry of SpriteFrame), so the cache only deals with names and textures, and the
// reading can be tested and fuzzed on its own. Entries that are not readable are skipped.
struct AtlasFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    // Further names for the same frame (version 3).
    std::vector<std::string> aliases;
};

// Static readers over a loaded frame list: its format version, its texture file and its frames.
class AtlasFrameList {
public:
    static constexpr int MAX_FORMAT = 3;

    // "metadata"/"format"; 0 when there is no metadata.
    static int getFormat(const VariantMap& list);
    // The texture file named by the metadata ("realTextureFileName", else "textureFileName"), or "".
    static std::string getTextureFileName(const VariantMap& list);
    // The frames in name order; empty for an unknown format.
    static std::vector<AtlasFrame> readFrames(const VariantMap& list);
};

}  // namespace engine
