// FileSystemCalls: the few POSIX file calls the atomic writer and the store's reader make, replaceable.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace engine {

// Exists so that tests can make any step of a file replacement or read fail (no space, I/O error,
// rename refused, access denied) without a full disk or another user. Each call returns what the
// POSIX call returns and sets errno.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    virtual int open(const std::string& path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* data, size_t size) = 0;
    virtual int fstat(int fd, struct stat* info) = 0;
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;

    // The real calls; the default everywhere outside tests.
    static FileSystemCalls& posix();
};

}  // namespace engine
