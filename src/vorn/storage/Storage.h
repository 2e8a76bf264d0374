// vorn::Storage: the game's persistent key/value store, one digest-checked property-list file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/FileSystemCalls.h"
#include "engine/base/Variant.h"

namespace vorn {

// Every stored value of the game (currencies, upgrade levels, settings, counters) lives here. The
// whole store is held in memory and the file is rewritten after every change, with a digest over
// all entries, so that a file edited by hand is recognised at the next start: the store then starts
// empty, refuses writes and reports itself corrupted until it is cleared. Main thread only.
class Storage {
public:
    Storage() = delete;

    // Opens the store writable directory + packageName + ".gamedata" and checks its digest.
    static void init(const std::string& packageName);

    // The stored value, or defaultValue itself when the key is absent, refused or the store is not
    // initialised. A reference to a stored value stays valid until that key is removed or the store
    // is cleared or reloaded.
    static const engine::Variant& read(const std::string& key, const engine::Variant& defaultValue);
    static void write(const std::string& key, const engine::Variant& value);
    // Removes one key; the empty key removes everything and lifts the corrupted state.
    static void clear(const std::string& key);

    // Reloads the entries from the file without a check; the corrupted state stays as it is.
    static void reinit();
    // The whole store file as text, for a support upload.
    static std::string readRaw();
    // Replaces the whole store file by text (callers follow it with reinit); the entries in memory
    // are not touched.
    static void writeRaw(const std::string& text);
    static bool isCorrupted();

    // Tests make the file replacement fail through this seam; nullptr restores the real calls.
    static void setFileSystemCalls(engine::FileSystemCalls* calls);

private:
    static std::string _generateHash();
    static engine::VariantMap _loadFile();
    static bool _isInitialised();
    static bool _isReserved(const std::string& key);
    // Logs and returns false when the store is not initialised or the key is reserved.
    static bool _isUsableKey(const std::string& key);
    static void _renewHashAndSave();

    static std::string _packageName;
    static std::string _filename;
    static uint32_t _encryptionSeed;
    static engine::VariantMap _cache;
    static bool _corrupted;
    static engine::FileSystemCalls* _fileSystemCalls;
};

}  // namespace vorn
