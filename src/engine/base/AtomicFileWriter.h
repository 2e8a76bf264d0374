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
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(FileSystemCalls& calls = FileSystemCalls::posix());

    // Returns true once the new content is in place and flushed; logs and returns false otherwise.
    bool write(const std::string& path, std::string_view content) const;

    // A fresh temporary name for path, beside it so the rename stays within one file system, and
    // unique per process and write, so that two writers never share (and clobber) one.
    static std::string temporaryPathFor(const std::string& path);

    // Told of every file replaced in full: a browser keeps its files in memory and copies them to
    // lasting storage then. One process-wide listener; nullptr removes it.
    using ReplacedListener = std::function<void(const std::string& path)>;
    static void setReplacedListener(ReplacedListener listener);

private:
    bool _writeAll(int fd, std::string_view content) const;
    bool _syncDirectoryOf(const std::string& path) const;
    void _fail(const char* step, const std::string& path) const;

    FileSystemCalls& _calls;
};

}  // namespace engine
