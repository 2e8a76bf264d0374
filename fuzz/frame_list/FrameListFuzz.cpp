// Feeds arbitrary bytes to the frame-list reader and checks that every frame it accepts is sane.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/AtlasFrameList.h"
#include "engine/base/PropertyList.h"

namespace {

bool finite(float value) {
    return std::isfinite(value);
}

// A frame with a negative or non-finite size would give sprites garbage geometry.
bool sane(const engine::AtlasFrame& frame) {
    const auto& r = frame.rect;
    const auto& original = frame.originalSize;
    return finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height) &&
           r.size.width >= 0 && r.size.height >= 0 && finite(frame.offset.x) && finite(frame.offset.y) &&
           finite(original.width) && finite(original.height) && original.width >= 0 && original.height >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto list = engine::PropertyList::readMap(reinterpret_cast<const char*>(data), size);
    engine::AtlasFrameList::getFormat(list);
    engine::AtlasFrameList::getTextureFileName(list);
    for (const auto& frame : engine::AtlasFrameList::readFrames(list)) {
        if (!sane(frame)) {
            std::fprintf(stderr, "frame \"%s\" has unusable geometry\n", frame.name.c_str());
            std::abort();
        }
    }
    return 0;
}
