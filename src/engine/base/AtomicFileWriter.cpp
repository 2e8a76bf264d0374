// Write-to-temporary, fsync, rename, fsync-directory replacement of a file.
#include "engine/base/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
AtomicFileWriter::ReplacedListener _replacedListener;
}  // namespace

AtomicFileWriter::AtomicFileWriter(FileSystemCalls& calls) : _calls(calls) {}

void AtomicFileWriter::setReplacedListener(ReplacedListener listener) {
    _replacedListener = std::move(listener);
}

std::string AtomicFileWriter::temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
}

bool AtomicFileWriter::write(const std::string& path, std::string_view content) const {
    const std::string temporary = temporaryPathFor(path);
    const int fd = _calls.open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        _fail("open", temporary);
        return false;
    }
    const char* failedStep = nullptr;
    if (!_writeAll(fd, content)) {
        failedStep = "write";
    } else if (_calls.fsync(fd) != 0) {
        failedStep = "fsync";
    }
    if (failedStep != nullptr) {
        _fail(failedStep, temporary);
        _calls.close(fd);
        _calls.unlink(temporary);
        return false;
    }
    // close can report a write error that was deferred until now.
    if (_calls.close(fd) != 0) {
        _fail("close", temporary);
        _calls.unlink(temporary);
        return false;
    }
    if (_calls.rename(temporary, path) != 0) {
        _fail("rename", path);
        _calls.unlink(temporary);
        return false;
    }
    if (!_syncDirectoryOf(path)) return false;
    if (_replacedListener) _replacedListener(path);
    return true;
}

bool AtomicFileWriter::_writeAll(int fd, std::string_view content) const {
    while (!content.empty()) {
        const ssize_t written = _calls.write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool AtomicFileWriter::_syncDirectoryOf(const std::string& path) const {
    // The rename is only durable once the directory entry itself is on disk.
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = _calls.open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        _fail("open directory", directory);
        return false;
    }
    const bool synced = _calls.fsync(fd) == 0;
    if (!synced) {
        _fail("fsync directory", directory);
    }
    _calls.close(fd);
    return synced;
}

void AtomicFileWriter::_fail(const char* step, const std::string& path) const {
    log("Could not write %s (%s failed: %s)", path.c_str(), step, std::strerror(errno));
}

}  // namespace engine
