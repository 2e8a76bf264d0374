// vorn::Storage: the game's persistent key/value store, one digest-checked property-list file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/FileSystemCalls.h"
#include "engine/base/Variant.h"

namespace vorn {

// Every stored value of the game (currencies, upgrade levels, settings, counters) lives here. The
// whole store is held in memory and the file is rewritten after every change, with a digest over
// all entries, so that a file edited by hand is recognised at the next start: the store then starts
// empty, refuses writes and reports itself corrupted until it is cleared. Only a missing or empty
// file is a new store; one that cannot be read or parsed counts as corrupted too, so the player's
// progress in it is never overwritten unasked. A store file that is a link is read and rewritten
// through it, in the folder of the file it names; a link to nothing counts as unreadable. Main
// thread only.
class Storage {
public:
    Storage() = delete;

    // Opens the store writable directory + packageName + ".gamedata" and checks its digest.
    static void init(const std::string& packageName);

    // A copy of the stored value, or of defaultValue when the key is absent, refused or the store is
    // not initialised (a copy, so that no caller can keep a reference past the entry or a temporary
    // default).
    static engine::Variant read(const std::string& key, const engine::Variant& defaultValue);
    // write and clear return true once the file holding the change is on disk, false when the
    // change was refused or the write failed (memory keeps the change; the next write stores all).
    static bool write(const std::string& key, const engine::Variant& value);
    // Removes one key; the empty key removes everything and lifts the corrupted state.
    static bool clear(const std::string& key);

    // Reloads the entries from the file without a check; the corrupted state stays as it is.
    static void reinit();
    // The whole store file as text, for a support upload.
    static std::string readRaw();
    // Replaces the whole store file by text (callers follow it with reinit); the entries in memory
    // are not touched. True once the new file is on disk; false leaves the old file as it was.
    static bool writeRaw(const std::string& text);
    static bool isCorrupted();
    // Whether text is a store file the next start would load as valid and not new: a property list
    // with at least one entry and a matching digest. Outside input (saved games, the savegame
    // service) must pass this before it replaces the player's store.
    static bool isSignedStoreText(const std::string& text);

    // Tests make reading or replacing the file fail through this seam; nullptr restores the real calls.
    static void setFileSystemCalls(engine::FileSystemCalls* calls);
    // Asked before every write of the file; false refuses the write as a failed one. The program
    // that owns the data folder's lock sets it, so that a game whose lock was taken over stops
    // writing. Empty: every write goes ahead.
    static void setWriteGuard(std::function<bool()> guard);
    // SAVED: on disk; FAILED: the write did not reach the disk; REFUSED: the write guard said no.
    enum class SaveOutcome { SAVED, FAILED, REFUSED };
    // Told the outcome of every attempt to write the file, so that the player can be told when
    // progress stops being saved and when it is saved again. Empty: nobody is told.
    static void setSaveListener(std::function<void(SaveOutcome)> listener);

private:
    static std::string _generateHash();
    // The file's entries; empty for a missing or empty file, nothing when it exists but cannot be
    // read or is not a property list.
    static std::optional<engine::VariantMap> _loadFile();
    static engine::FileSystemCalls& _calls();
    static bool _isInitialised();
    static bool _isReserved(const std::string& key);
    // Logs and returns false when the store is not initialised or the key is reserved.
    static bool _isUsableKey(const std::string& key);
    static bool _renewHashAndSave();

    static std::string _packageName;
    static std::string _filename;
    static uint32_t _encryptionSeed;
    static engine::VariantMap _cache;
    static bool _corrupted;
    static engine::FileSystemCalls* _fileSystemCalls;
    static std::function<bool()> _writeGuard;
    static std::function<void(SaveOutcome)> _saveListener;
};

}  // namespace vorn
