// FailingFileSystemCalls: the real file calls, with one step made to fail as a full or broken disk fails.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <set>
#include <string>

#include "engine/base/FileSystemCalls.h"

// OPEN_FOR_READING: a file that exists but may not be read (writing it still works), as another
// user's file would be, also for tests that run as root. FSYNC_DIRECTORY: the file's own flush
// works, the folder's (which makes the rename last) does not.
enum class FileSystemFailure {
    OPEN,
    OPEN_FOR_READING,
    SHORT_WRITE,
    NO_SPACE,
    FSYNC,
    CLOSE,
    RENAME,
    FSYNC_DIRECTORY
};

// Handed to the store (Storage::setFileSystemCalls) to show what a write that never reaches the disk
// does to the player's data, without filling a real disk.
class FailingFileSystemCalls final : public engine::FileSystemCalls {
public:
    explicit FailingFileSystemCalls(FileSystemFailure failure) : _failure(failure) {}

    int open(const std::string& path, int flags, mode_t mode) override {
        const bool reading = (flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0;
        if (_failure == FileSystemFailure::OPEN ||
            (_failure == FileSystemFailure::OPEN_FOR_READING && reading)) {
            errno = EACCES;
            return -1;
        }
        const int fd = _real.open(path, flags, mode);
        if (fd >= 0 && (flags & O_DIRECTORY) != 0) _directories.insert(fd);
        return fd;
    }
    ssize_t read(int fd, void* data, size_t size) override { return _real.read(fd, data, size); }
    int fstat(int fd, struct stat* info) override { return _real.fstat(fd, info); }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (_failure == FileSystemFailure::SHORT_WRITE && !_wroteShort) {
            _wroteShort = true;
            return _real.write(fd, data, size / 2);
        }
        if (_failure == FileSystemFailure::SHORT_WRITE || _failure == FileSystemFailure::NO_SPACE) {
            errno = ENOSPC;
            return -1;
        }
        return _real.write(fd, data, size);
    }
    int fsync(int fd) override {
        const bool directory = _directories.count(fd) != 0;
        if ((_failure == FileSystemFailure::FSYNC && !directory) ||
            (_failure == FileSystemFailure::FSYNC_DIRECTORY && directory)) {
            errno = EIO;
            return -1;
        }
        return _real.fsync(fd);
    }
    int close(int fd) override {
        _directories.erase(fd);
        const int result = _real.close(fd);
        if (_failure == FileSystemFailure::CLOSE) {
            errno = EIO;
            return -1;
        }
        return result;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (_failure == FileSystemFailure::RENAME) {
            errno = EROFS;
            return -1;
        }
        return _real.rename(from, to);
    }
    int unlink(const std::string& path) override { return _real.unlink(path); }

private:
    engine::FileSystemCalls& _real = engine::FileSystemCalls::posix();
    FileSystemFailure _failure;
    bool _wroteShort = false;
    std::set<int> _directories;
};
