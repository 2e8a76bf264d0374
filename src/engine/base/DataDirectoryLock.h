// DataDirectoryLock: one running program per writable directory, held until the process ends.
#pragma once

#include <string>

namespace engine {

// Two programs on one writable directory would each keep their own copy of the store in memory and
// overwrite each other's progress with every write. The first program takes an exclusive lock on a
// file in the directory; a second is refused. The kernel releases the lock when the process ends in
// any way, so a crash never leaves the directory locked; the file itself stays.
// Deleting the file lets a second program lock a new one, so a writer asks confirm() before each
// write: the lock still holds only while the file under the name is the one it locked.
class DataDirectoryLock {
public:
    DataDirectoryLock() = default;
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // Creates the directory if needed and locks directory/fileName. False when another process
    // holds the lock or the file cannot be opened; error then says which, for the player.
    bool acquire(const std::string& directory, const std::string& fileName, std::string& error);
    bool isHeld() const { return _fd >= 0 && !_lost; }

    // Whether this process may still write to the directory. A lock file that was deleted is made
    // and locked again; one replaced by another file means another program may have taken over
    // and written since, so the lock is lost for good (error says so, once).
    bool confirm(std::string& error);

private:
    int _fd = -1;
    std::string _path;
    bool _lost = false;
};

}  // namespace engine
