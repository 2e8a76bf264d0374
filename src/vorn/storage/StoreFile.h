// StoreFile: reading a store file from disk, telling a new store from a damaged one.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/FileSystemCalls.h"
#include "engine/base/Variant.h"

namespace vorn {

// Kept apart from Storage so that the command-line store tool draws the line between a new store
// and a damaged one exactly where the game does: only a missing or empty file is new; a file that
// exists but cannot be read (access denied, a directory, a pipe or device, a link to nothing, an
// I/O error), is larger than MAX_BYTES or is not a property list with a dict is damaged.
class StoreFile {
public:
    enum class State { NEW, READ, DAMAGED };

    struct Contents {
        State state = State::NEW;
        engine::VariantMap entries;  // empty unless READ
        std::string problem;         // why it is DAMAGED, for a log line or a message
    };

    StoreFile() = delete;

    // A store holds a few hundred short entries, a few kilobytes; no store the game writes comes near.
    static constexpr size_t MAX_BYTES = 8 * 1024 * 1024;

    static Contents read(const std::string& path,
                         engine::FileSystemCalls& calls = engine::FileSystemCalls::posix());
};

}  // namespace vorn
