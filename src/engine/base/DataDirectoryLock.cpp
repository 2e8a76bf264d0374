// An flock on a file in the writable directory, and the check that the file is still the one locked.
#include "engine/base/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// Takes an exclusive flock on a named file in a directory, and later checks by device and inode
// number that the path still leads to the file behind the held descriptor. acquire() stores the
// descriptor and path that confirm() compares, so it must succeed before confirm() can return
// true. confirm() keeps the descriptor, swaps it for one on a newly created file, or sets _lost,
// after which it refuses at once.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

DataDirectoryLock::~DataDirectoryLock() {
    if (_fd >= 0) ::close(_fd);
}

bool DataDirectoryLock::acquire(const std::string& directory, const std::string& fileName,
                                std::string& error) {
    if (_fd >= 0) return true;
    std::error_code created;
    std::filesystem::create_directories(directory, created);
    const std::string path = (std::filesystem::path(directory) / fileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Copied before close(), which may overwrite errno.
        const int reason = errno;
        ::close(fd);
        error = reason == EWOULDBLOCK ? "another game is already running with the data directory " +
                                            directory + " (lock file " + path + "); close it first"
                                      : "cannot lock " + path + ": " + std::strerror(reason);
        return false;
    }
    _fd = fd;
    _path = path;
    return true;
}

bool DataDirectoryLock::confirm(std::string& error) {
    if (_fd < 0 || _lost) return false;
    struct stat held {};
    struct stat named {};
    // lstat looks at the name itself, so a symbolic link put in its place does not match the held
    // inode.
    const bool present = ::lstat(_path.c_str(), &named) == 0;
    const bool missing = !present && errno == ENOENT;
    if (present && ::fstat(_fd, &held) == 0 && sameFile(held, named)) return true;
    if (missing) {
        // Nobody has started since the file went, or they would have made it again: lock it anew.
        const int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // With O_EXCL, open fails if another process made the file first; the lock then counts as
        // lost.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::close(_fd);
            _fd = fd;
            return true;
        }
        if (fd >= 0) ::close(fd);
    }
    _lost = true;
    error = "the lock file " + _path +
            " was replaced, so another game may be using the data directory; nothing more is saved";
    return false;
}

}  // namespace engine
