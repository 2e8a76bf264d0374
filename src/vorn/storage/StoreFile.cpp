// StoreFile: the whole file through the file calls, then the property-list parse.
#include "vorn/storage/StoreFile.h"

#include <optional>

#include "engine/base/PropertyList.h"
#include "engine/base/RegularFile.h"

namespace vorn {

StoreFile::Contents StoreFile::read(const std::string& path, engine::FileSystemCalls& calls) {
    engine::RegularFile::Contents file = engine::RegularFile::read(path, MAX_BYTES, calls);
    if (file.state == engine::RegularFile::State::DAMAGED) return {State::DAMAGED, {}, file.problem};
    // An empty file was created but never written (the disk filled up at the very first write).
    if (file.bytes.empty()) return {};
    std::optional<engine::VariantMap> entries = engine::PropertyList::parseMap(file.bytes);
    if (!entries) return {State::DAMAGED, {}, "not a property list with a dict"};
    return {State::READ, std::move(*entries), {}};
}

}  // namespace vorn
