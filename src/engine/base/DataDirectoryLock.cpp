// An flock on a file in the writable directory.
#include "engine/base/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

// Holds an exclusive lock through an open descriptor. acquire() stores it in _fd only once the
// lock is granted, and closing it here gives the lock up.
DataDirectoryLock::~DataDirectoryLock() {
    if (_fd >= 0) ::close(_fd);
}

bool DataDirectoryLock::acquire(const std::string& directory, const std::string& fileName,
                                std::string& error) {
    if (_fd >= 0) return true;
    std::error_code created;
    // A failure here is not reported separately; it surfaces when the open below fails.
    std::filesystem::create_directories(directory, created);
    const std::string path = (std::filesystem::path(directory) / fileName).string();
    // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs started through exec.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB refuses at once instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close() may overwrite errno.
        const int reason = errno;
        ::close(fd);
        error = reason == EWOULDBLOCK ? "another game is already running with the data directory " +
                                            directory + " (lock file " + path + "); close it first"
                                      : "cannot lock " + path + ": " + std::strerror(reason);
        return false;
    }
    _fd = fd;
    return true;
}

}  // namespace engine
