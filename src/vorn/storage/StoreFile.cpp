// StoreFile: the whole file through the file calls, then the property-list parse.
#include "vorn/storage/StoreFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/base/PropertyList.h"

namespace vorn {

namespace {

StoreFile::Contents damaged(const std::string& problem) {
    return {StoreFile::State::DAMAGED, {}, problem};
}

}  // namespace

StoreFile::Contents StoreFile::read(const std::string& path, engine::FileSystemCalls& calls) {
    const int fd = calls.open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return damaged(std::string("cannot open: ") + std::strerror(errno));
    }
    std::string text;
    char buffer[16384];
    ssize_t count = 0;
    while ((count = calls.read(fd, buffer, sizeof(buffer))) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const std::string problem = std::string("cannot read: ") + std::strerror(errno);
            calls.close(fd);
            return damaged(problem);
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    calls.close(fd);
    // An empty file was created but never written (the disk filled up at the very first write).
    if (text.empty()) return {};
    std::optional<engine::VariantMap> entries = engine::PropertyList::parseMap(text);
    if (!entries) return damaged("not a property list with a dict");
    return {State::READ, std::move(*entries), {}};
}

}  // namespace vorn
