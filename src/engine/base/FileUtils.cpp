// Resource lookup through search paths, whole-file I/O and the writable directory.
#include "engine/base/FileUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/RegularFile.h"

namespace fs = std::filesystem;

namespace engine {

// Turns resource names into full paths and reads or writes whole files. Reads go through
// fullPathForFilename(), which tries the search paths in order, and then _readFile(), which logs
// problems and hands back the bytes. Writes take their path as given and meet in _writeBytes().
// Search paths are stored as the caller gave them and resolved at each lookup, so a later change
// of root applies to the relative ones too.
FileUtils* FileUtils::_instance = nullptr;

namespace {

const char* const APPLICATION_FOLDER = "pyravel/";

std::string asDirectory(std::string path) {
    // An empty path becomes "/"; one that already ends in a slash is left alone.
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

std::string normalised(const std::string& path) {
    // Works on the text alone: "a/./b/../c" becomes "a/c" without a look at the disk, so symbolic
    // links are not resolved.
    return fs::path(path).lexically_normal().string();
}

// Relative directories are taken from the working directory once, when they are set.
std::string absoluteDirectory(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return asDirectory(normalised(error ? path : absolute.string()));
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // With HOME unset or empty, the user's password entry decides, and "/tmp" is the last resort.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

std::string defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG and are ignored.
    if (dataHome && dataHome[0] == '/') return asDirectory(dataHome) + APPLICATION_FOLDER;
    return asDirectory(homeDirectory()) + ".local/share/" + APPLICATION_FOLDER;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!_instance) _instance = new FileUtils();
    return _instance;
}

void FileUtils::destroyInstance() {
    // Pointers from earlier getInstance() calls are invalid after this; clearing _instance makes
    // the next call build a new object with default settings.
    delete _instance;
    _instance = nullptr;
}

FileUtils::FileUtils() {
    _resourceRoot = absoluteDirectory(".");
    // The empty entry resolves to the root itself; with no entry at all, the loop in
    // fullPathForFilename() would find no relative name.
    _searchPaths = {""};
}

void FileUtils::setResourceRoot(const std::string& directory) {
    _resourceRoot = absoluteDirectory(directory.empty() ? "." : directory);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), path);
    } else {
        _searchPaths.push_back(path);
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::vector<std::string> directories;
    directories.reserve(_searchPaths.size());
    for (const auto& path : _searchPaths) directories.push_back(_searchDirectory(path));
    return directories;
}

std::string FileUtils::_searchDirectory(const std::string& path) const {
    // Plain joining works because absoluteDirectory() leaves a slash at the end of the root:
    // "/game/" and "graphics" give "/game/graphics/".
    return asDirectory(normalised(isAbsolutePath(path) ? path : _resourceRoot + path));
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) return normalised(filename);
    std::error_code error;
    for (const auto& path : _searchPaths) {
        const std::string candidate = normalised(_searchDirectory(path) + filename);
        // The error_code form does not throw: a candidate that cannot be examined counts as absent
        // and the search goes on.
        if (fs::exists(candidate, error)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    std::error_code error;
    return !full.empty() && fs::is_directory(full, error);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, size_t maxBytes) const {
    const std::string bytes = _readFile(filename, true, maxBytes);
    // Through pointers of the vector's type: one block copy rather than a loop over bytes.
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    return std::vector<uint8_t>(first, first + bytes.size());
}

std::vector<uint8_t> FileUtils::getDataFromFileStart(const std::string& filename, size_t bytes) const {
    // The final false selects readStart(), so a file longer than the bound gives its beginning
    // instead of being refused.
    const std::string start = _readFile(filename, true, bytes, false);
    const auto* first = reinterpret_cast<const uint8_t*>(start.data());
    return std::vector<uint8_t>(first, first + start.size());
}

std::string FileUtils::_readFile(const std::string& filename, bool logMissing, size_t maxBytes,
                                 bool whole) const {
    const std::string path = fullPathForFilename(filename);
    // An empty path means the lookup found nothing; a default Contents then takes the place of a
    // read.
    RegularFile::Contents file = path.empty() ? RegularFile::Contents()
                                 : whole      ? RegularFile::read(path, maxBytes)
                                              : RegularFile::readStart(path, maxBytes);
    if (file.state == RegularFile::State::MISSING && logMissing) {
        log("FileUtils: cannot find \"%s\"", filename.c_str());
    }
    // Damage is logged whatever logMissing says, since it is not a normal first start.
    if (file.state == RegularFile::State::DAMAGED) {
        log("FileUtils: \"%s\" is damaged: %s", path.c_str(), file.problem.c_str());
    }
    // A member of a local is not moved by a plain return, so without std::move the whole file's
    // bytes would be copied.
    return std::move(file.bytes);
}

std::string FileUtils::getStringFromFile(const std::string& filename, size_t maxBytes) const {
    return _readFile(filename, true, maxBytes);
}

VariantMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    // An unreadable file gives empty text, which the property-list reader turns into an empty map.
    const std::string text = _readFile(filename, false, MAX_PROPERTY_LIST_BYTES);
    return PropertyList::readMap(text.data(), text.size());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    const std::string text = _readFile(filename, false, MAX_PROPERTY_LIST_BYTES);
    return PropertyList::readVector(text.data(), text.size());
}

bool FileUtils::_writeBytes(const char* data, size_t size, const std::string& fullPath) const {
    return !fullPath.empty() && AtomicFileWriter().write(fullPath, std::string_view(data, size));
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return _writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return _writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), fullPath);
}

bool FileUtils::writeValueMapToFile(const VariantMap& map, const std::string& fullPath) const {
    return writeStringToFile(PropertyList::serialize(map), fullPath);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    std::error_code error;
    // fs::remove returns false without an error when nothing is there, so removing an absent file
    // gives false.
    return fs::remove(fullPath, error) && !error;
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories also returns false when the directory already exists, so its result is
    // ignored and the directory itself is checked.
    return !error && fs::is_directory(path, error);
}

std::string FileUtils::getWritablePath() const {
    const std::string path = _writablePath.empty() ? defaultWritablePath() : _writablePath;
    // Runs on each call, so a directory deleted meanwhile is made again. The path is returned even
    // when creation fails; the caller's write then reports the failure.
    if (!createDirectory(path)) log("FileUtils: cannot create the writable directory \"%s\"", path.c_str());
    return path;
}

void FileUtils::setWritablePath(const std::string& directory) {
    // Empty must stay empty, because getWritablePath() reads it as no override, while
    // absoluteDirectory() would make a directory of it.
    _writablePath = directory.empty() ? std::string() : absoluteDirectory(directory);
}

}  // namespace engine
