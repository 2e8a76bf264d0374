// RegularFile: reading a whole file the game did not write itself, safe from pipes, devices and giants.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/FileSystemCalls.h"

namespace engine {

// Any file the game reads may have been replaced by a named pipe (whose open or read blocks for
// ever), a link to a device such as /dev/zero (which never ends) or a file far larger than the
// game could have written. This opens without blocking, reads only regular files and reads no more
// than the caller's bound; everything else is a damaged file, with the reason for a message.
class RegularFile {
public:
    enum class State { READ, MISSING, DAMAGED };

    struct Contents {
        State state = State::MISSING;
        std::string bytes;    // the whole file when READ
        std::string problem;  // why it is DAMAGED
    };

    RegularFile() = delete;

    // MISSING only when nothing is there at all: a link to a missing file is DAMAGED (its target
    // may be on a disk that is not mounted now).
    static Contents read(const std::string& path, size_t maxBytes,
                         FileSystemCalls& calls = FileSystemCalls::posix());
    // The first bytes of the file (all of it when it is shorter), with the same checks; a larger
    // file is not damaged here.
    static Contents readStart(const std::string& path, size_t bytes,
                              FileSystemCalls& calls = FileSystemCalls::posix());

private:
    static Contents _read(const std::string& path, size_t bound, bool whole, FileSystemCalls& calls);
};

}  // namespace engine
