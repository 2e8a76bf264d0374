// Feeds arbitrary bytes to the property-list reader and checks that what it read survives a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/base/PropertyList.h"

using engine::PropertyList;

namespace {

// Whatever the reader makes of the input, writing it and reading it again must give the same value:
// a store that reads differently after its own rewrite would fail its digest check.
template <typename Container, typename Read>
void checkRewrite(const Container& first, Read read) {
    const Container second = read(PropertyList::serialize(first));
    if (!(second == first)) {
        std::fprintf(stderr, "rewritten property list reads differently\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    checkRewrite(PropertyList::readMap(text, size),
                 [](const std::string& s) { return PropertyList::readMap(s); });
    checkRewrite(PropertyList::readVector(text, size),
                 [](const std::string& s) { return PropertyList::readVector(s); });
    return 0;
}
