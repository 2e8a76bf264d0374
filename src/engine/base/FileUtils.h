// FileUtils: where resources and the writable directory are, and whole-file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Variant.h"

namespace engine {

// Game code names resources by relative paths ("graphics/hd/battle_1.plist"); this finds them below
// the resource root through an ordered list of search paths, and owns the one directory the game
// may write to. Failures are logged and give empty results, never exceptions.
class FileUtils {
public:
    static FileUtils* getInstance();
    // Tests: forget every setting (root, search paths, writable override).
    static void destroyInstance();

    // Relative search paths are taken below this root. Default: the working directory at first use.
    void setResourceRoot(const std::string& directory);
    const std::string& getResourceRoot() const { return _resourceRoot; }

    // Searched in order; relative entries are below the resource root, "" is the root itself.
    // Stored as directories ending in '/'. Default: the root alone.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // An absolute name is returned as it is (normalised); a relative one is the first existing file
    // or directory below the search paths, or "" when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // The largest file read whole unless the caller sets its own bound: well above any picture the
    // game loads. A property list (settings, frame lists) is bounded by the second.
    static constexpr size_t MAX_FILE_BYTES = 64 * 1024 * 1024;
    static constexpr size_t MAX_PROPERTY_LIST_BYTES = 16 * 1024 * 1024;

    // Whole-file reads through fullPathForFilename; "" / empty when the file cannot be read, is
    // not a regular file or is larger than maxBytes (logged as damaged).
    std::string getStringFromFile(const std::string& filename, size_t maxBytes = MAX_FILE_BYTES) const;
    std::vector<uint8_t> getDataFromFile(const std::string& filename, size_t maxBytes = MAX_FILE_BYTES) const;
    // The file's first bytes (all of it when it is shorter), for a header; empty as above.
    std::vector<uint8_t> getDataFromFileStart(const std::string& filename, size_t bytes) const;
    // The file as a property list (empty for a missing, damaged or malformed file; a missing one is
    // not logged, since a settings file that does not exist yet is the normal first start).
    VariantMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // Writes go to the given path itself (no search) through AtomicFileWriter, so a failed write
    // or a crash never leaves half a file.
    // Parent directories must exist. Returns whether the file was written.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool writeValueMapToFile(const VariantMap& map, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool createDirectory(const std::string& path) const;

    // The directory the game may write to, ending in '/', created on demand: the override if one is
    // set, else $XDG_DATA_HOME/pyravel/ (when that is an absolute path), else ~/.local/share/pyravel/.
    std::string getWritablePath() const;
    // Overrides the writable directory (tests, the --data-dir option; a relative one is taken from
    // the working directory now); "" restores the default.
    void setWritablePath(const std::string& directory);

private:
    FileUtils();
    std::string _searchDirectory(const std::string& path) const;
    std::string _readFile(const std::string& filename, bool logMissing, size_t maxBytes,
                          bool whole = true) const;
    bool _writeBytes(const char* data, size_t size, const std::string& fullPath) const;

    static FileUtils* _instance;

    std::string _resourceRoot;
    // As given by the caller; resolved against the current root when searching.
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
};

}  // namespace engine
