// The real POSIX implementation of FileSystemCalls.
#include "engine/base/FileSystemCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace engine {

namespace {

// Forwards each file call straight to the operating system, so results and errno reach the caller
// unchanged. posix() hands out one shared object, which has no data of its own, through the
// abstract interface.
class PosixFileSystemCalls final : public FileSystemCalls {
public:
    int open(const std::string& path, int flags, mode_t mode) override {
        return ::open(path.c_str(), flags, mode);
    }
    ssize_t read(int fd, void* data, size_t size) override { return ::read(fd, data, size); }
    int fstat(int fd, struct stat* info) override { return ::fstat(fd, info); }
    ssize_t write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int rename(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str());
    }
    int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
};

}  // namespace

FileSystemCalls& FileSystemCalls::posix() {
    // Built on the first call, and once even when threads race, so static initialisers elsewhere
    // can already use it.
    static PosixFileSystemCalls calls;
    return calls;
}

}  // namespace engine
