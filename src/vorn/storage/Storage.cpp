// vorn::Storage: loading, digest check, reads, writes and the atomic rewrite of the store file.
#include "vorn/storage/Storage.h"

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "vorn/storage/StoreDigest.h"

namespace vorn {

std::string Storage::_packageName;
std::string Storage::_filename;
uint32_t Storage::_encryptionSeed = 0;
engine::VariantMap Storage::_cache;
bool Storage::_corrupted = false;
engine::FileSystemCalls* Storage::_fileSystemCalls = nullptr;

namespace {

constexpr const char* NOT_INITIALISED = "Storage nicht initialisiert!";
constexpr const char* KEY_REFUSED = "Key nicht erlaubt!";

}  // namespace

void Storage::init(const std::string& packageName) {
    _packageName = packageName;
    _encryptionSeed = StoreDigest::seedFor(packageName);
    _filename = engine::FileUtils::getInstance()->getWritablePath() + packageName + ".gamedata";
    _cache = _loadFile();
    _corrupted = false;
#if defined(_WIN32)
    // The Windows desktop build is for development: its files are edited on purpose.
    return;
#endif
    if (!StoreDigest::isValid(_cache, _encryptionSeed)) {
        // The file itself stays as it is, so that it can be uploaded for support.
        _cache.clear();
        _corrupted = true;
    }
}

const engine::Variant& Storage::read(const std::string& key, const engine::Variant& defaultValue) {
    if (!_isUsableKey(key)) {
        return defaultValue;
    }
    const auto entry = _cache.find(key);
    return entry != _cache.end() ? entry->second : defaultValue;
}

void Storage::write(const std::string& key, const engine::Variant& value) {
    if (!_isUsableKey(key)) {
        return;
    }
    if (_corrupted) {
        return;
    }
    _cache[key] = value;
    _renewHashAndSave();
}

void Storage::clear(const std::string& key) {
    if (!_isUsableKey(key)) {
        return;
    }
    if (key.empty()) {
        _cache.clear();
        _corrupted = false;
    } else {
        if (_corrupted) {
            return;
        }
        _cache.erase(key);
    }
    _renewHashAndSave();
}

void Storage::reinit() {
    _cache = engine::FileUtils::getInstance()->getValueMapFromFile(_filename);
}

std::string Storage::readRaw() {
    return engine::FileUtils::getInstance()->getStringFromFile(_filename);
}

void Storage::writeRaw(const std::string& text) {
    engine::AtomicFileWriter(_fileSystemCalls ? *_fileSystemCalls : engine::FileSystemCalls::posix())
        .write(_filename, text);
}

bool Storage::isCorrupted() {
    return _corrupted;
}

void Storage::setFileSystemCalls(engine::FileSystemCalls* calls) {
    _fileSystemCalls = calls;
}

std::string Storage::_generateHash() {
    return StoreDigest::compute(_cache, _encryptionSeed);
}

engine::VariantMap Storage::_loadFile() {
    // A missing file is the normal first start, not worth a log line.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    return files->isFileExist(_filename) ? files->getValueMapFromFile(_filename) : engine::VariantMap();
}

bool Storage::_isInitialised() {
    return !_filename.empty();
}

bool Storage::_isReserved(const std::string& key) {
    return key.rfind("__", 0) == 0;
}

bool Storage::_isUsableKey(const std::string& key) {
    if (!_isInitialised()) {
        engine::log("%s", NOT_INITIALISED);
        return false;
    }
    if (_isReserved(key)) {
        engine::log("%s", KEY_REFUSED);
        return false;
    }
    return true;
}

void Storage::_renewHashAndSave() {
    _cache[StoreDigest::KEY] = engine::Variant(_generateHash());
    // A failed write is logged by the writer and leaves the old file whole; the entries in memory
    // keep the change and the next successful write stores the whole state again.
    writeRaw(engine::PropertyList::serialize(_cache));
}

}  // namespace vorn
