// RegularFile: a non-blocking open, a check that it is a regular file, a read bounded by its cap.
#include "engine/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

RegularFile::Contents damaged(std::string problem) {
    return {RegularFile::State::DAMAGED, {}, std::move(problem)};
}

std::string tooLarge(size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

RegularFile::Contents RegularFile::read(const std::string& path, size_t maxBytes, FileSystemCalls& calls) {
    return _read(path, maxBytes, true, calls);
}

RegularFile::Contents RegularFile::readStart(const std::string& path, size_t bytes, FileSystemCalls& calls) {
    return _read(path, bytes, false, calls);
}

RegularFile::Contents RegularFile::_read(const std::string& path, size_t maxBytes, bool whole,
                                         FileSystemCalls& calls) {
    // O_NONBLOCK: opening a pipe that nobody writes to would otherwise wait for a writer.
    const int fd = calls.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        const int reason = errno;
        if (reason == ENOENT && isLink(path)) return damaged("a link to a file that does not exist");
        if (reason == ENOENT) return {};
        return damaged(std::string("cannot open: ") + std::strerror(reason));
    }
    struct stat info {};
    if (calls.fstat(fd, &info) != 0) {
        const std::string problem = std::string("cannot examine: ") + std::strerror(errno);
        calls.close(fd);
        return damaged(problem);
    }
    if (!S_ISREG(info.st_mode)) {
        calls.close(fd);
        return damaged("not a regular file");
    }
    if (whole && info.st_size > static_cast<off_t>(maxBytes)) {
        calls.close(fd);
        return damaged(tooLarge(maxBytes));
    }
    Contents contents{State::READ, {}, {}};
    char buffer[16384];
    ssize_t count = 0;
    // A whole read goes on to the end, so that a file growing past the bound is caught.
    const size_t wanted = whole ? SIZE_MAX : maxBytes;
    while (contents.bytes.size() < wanted &&
           (count = calls.read(fd, buffer, std::min(sizeof(buffer), wanted - contents.bytes.size()))) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const std::string problem = std::string("cannot read: ") + std::strerror(errno);
            calls.close(fd);
            return damaged(problem);
        }
        contents.bytes.append(buffer, static_cast<size_t>(count));
        // A file that grows while it is read is held to the same bound.
        if (whole && contents.bytes.size() > maxBytes) {
            calls.close(fd);
            return damaged(tooLarge(maxBytes));
        }
    }
    calls.close(fd);
    return contents;
}

}  // namespace engine
