// AtomicFileWriter: replaces a file's whole content so that it is always either the old or the new one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/base/FileSystemCalls.h"

namespace engine {

// Rewriting a file in place leaves a half-written file after a crash, a power cut or a full disk.
// This writes a temporary file beside the target, checks every write, flushes it to disk, renames
// it over the target and flushes the directory; on any failure the target stays untouched.
// The temporary file is created afresh under a name nobody can guess and never through a link, so
// that nothing planted in the folder can redirect the write to another file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(FileSystemCalls& calls = FileSystemCalls::posix());

    // Returns true once the new content is in place and flushed; logs and returns false otherwise.
    // mode: the new file's permissions (0600 for what only the player may read).
    bool write(const std::string& path, std::string_view content, mode_t mode = 0644) const;
    // Removes the file (replaced by nothing) and flushes its folder, telling the listener as a write
    // does; false (logged) when it was there and stays.
    bool remove(const std::string& path) const;

    // Whether fileName is one this writer makes (or an earlier version made: "NAME.PID.N.tmp"); only
    // a crash leaves one behind.
    static bool isTemporaryName(const std::string& fileName);
    // Removes what crashed writes left in directory (not below it) and logs each. Only while no
    // write can be under way there: the data folder's lock is held.
    static void removeLeftovers(const std::string& directory);

    // Told of every file replaced in full or removed: a browser keeps its files in memory and copies them to
    // lasting storage then. One process-wide listener; nullptr removes it.
    using ReplacedListener = std::function<void(const std::string& path)>;
    static void setReplacedListener(ReplacedListener listener);

private:
    // A fresh temporary name for path: beside it so the rename stays within one file system, with
    // 64 random bits so that no two writers share one and nobody can plant a file under it ahead.
    static std::string temporaryPathFor(const std::string& path);
    // The descriptor of a newly created temporary file for path, its name in temporary; -1 on failure.
    int _createTemporary(const std::string& path, std::string& temporary, mode_t mode) const;
    bool _writeAll(int fd, std::string_view content) const;
    bool _syncDirectoryOf(const std::string& path) const;
    void _fail(const char* step, const std::string& path) const;

    FileSystemCalls& _calls;
};

}  // namespace engine
