// DataDirectoryLock: one running program per writable directory, held until the process ends.
#pragma once

#include <string>

namespace engine {

// Two programs on one writable directory would each keep their own copy of the store in memory and
// overwrite each other's progress with every write. The first program takes an exclusive lock on a
// file in the directory; a second is refused. The kernel releases the lock when the process ends in
// any way, so a crash never leaves the directory locked; the file itself stays.
class DataDirectoryLock {
public:
    DataDirectoryLock() = default;
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // Creates the directory if needed and locks directory/fileName. False when another process
    // holds the lock or the file cannot be opened; error then says which, for the player.
    bool acquire(const std::string& directory, const std::string& fileName, std::string& error);
    bool isHeld() const { return _fd >= 0; }

private:
    int _fd = -1;
};

}  // namespace engine
