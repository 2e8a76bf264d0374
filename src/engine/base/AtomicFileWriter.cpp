// Write-to-temporary, fsync, rename, fsync-directory replacement of a file.
#include "engine/base/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* const TEMPORARY_SUFFIX = ".tmp";
// A name taken by someone else is retried under a new one; this many clashes in a row mean the
// folder is being flooded, not unlucky.
constexpr int CREATE_ATTEMPTS = 16;

AtomicFileWriter::ReplacedListener _replacedListener;

}  // namespace

// Replaces a file through a temporary neighbour, with all system calls going through the injected
// FileSystemCalls. The order is what protects the old content: data is written, flushed and closed
// before the rename exposes it, and the directory is flushed last. Failures before or at the
// rename log the step and remove the temporary file.
AtomicFileWriter::AtomicFileWriter(FileSystemCalls& calls) : _calls(calls) {}

void AtomicFileWriter::setReplacedListener(ReplacedListener listener) {
    _replacedListener = std::move(listener);
}

std::string AtomicFileWriter::temporaryPathFor(const std::string& path) {
    // Straight from the system's entropy, so that seeing earlier names tells nothing of the next.
    uint64_t bits = 0;
    // getentropy rather than getrandom: the browser build's C library has only the former.
    if (getentropy(&bits, sizeof bits) != 0) {
        std::random_device entropy;
        bits = (uint64_t{entropy()} << 32) | entropy();
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return path + "." + hex + TEMPORARY_SUFFIX;
}

bool AtomicFileWriter::isTemporaryName(const std::string& fileName) {
    static const std::regex pattern(R"(.+\.([0-9a-f]{16}|[0-9]+\.[0-9]+)\.tmp)");
    return std::regex_match(fileName, pattern);
}

void AtomicFileWriter::removeLeftovers(const std::string& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!isTemporaryName(name) || entry.is_directory(error)) continue;
        if (std::filesystem::remove(entry.path(), error))
            log("Removed %s, left by an interrupted write", name.c_str());
    }
}

int AtomicFileWriter::_createTemporary(const std::string& path, std::string& temporary, mode_t mode) const {
    // O_EXCL with O_NOFOLLOW: a file or link already under the name is never opened, let alone
    // truncated or followed.
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        temporary = temporaryPathFor(path);
        const int fd = _calls.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool AtomicFileWriter::write(const std::string& path, std::string_view content, mode_t mode) const {
    std::string temporary;
    const int fd = _createTemporary(path, temporary, mode);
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

bool AtomicFileWriter::remove(const std::string& path) const {
    if (_calls.unlink(path) != 0) {
        if (errno == ENOENT) return true;
        _fail("unlink", path);
        return false;
    }
    if (!_syncDirectoryOf(path)) return false;
    if (_replacedListener) _replacedListener(path);
    return true;
}

bool AtomicFileWriter::_writeAll(int fd, std::string_view content) const {
    while (!content.empty()) {
        const ssize_t written = _calls.write(fd, content.data(), content.size());
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // A zero-byte write sets no errno, so one is supplied for the log message.
                errno = ENOSPC;
            }
            return false;
        }
        // A write may accept only part: after 4096 of 10000 bytes the loop continues with the
        // remaining 5904.
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool AtomicFileWriter::_syncDirectoryOf(const std::string& path) const {
    // The rename is only durable once the directory entry itself is on disk.
    const size_t slash = path.rfind('/');
    // "save.dat" gives ".", "/save.dat" gives "/" and "data/save.dat" gives "data".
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
