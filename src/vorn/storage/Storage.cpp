// vorn::Storage: loading, digest check, reads, writes and the atomic rewrite of the store file.
#include "vorn/storage/Storage.h"

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/SymbolicLink.h"
#include "vorn/storage/StoreDigest.h"
#include "vorn/storage/StoreFile.h"

namespace vorn {

std::string Storage::_packageName;
std::string Storage::_filename;
uint32_t Storage::_encryptionSeed = 0;
engine::VariantMap Storage::_cache;
bool Storage::_corrupted = false;
engine::FileSystemCalls* Storage::_fileSystemCalls = nullptr;
std::function<bool()> Storage::_writeGuard;
std::function<void(Storage::SaveOutcome)> Storage::_saveListener;

namespace {

constexpr const char* NOT_INITIALISED = "Storage nicht initialisiert!";
constexpr const char* KEY_REFUSED = "Key nicht erlaubt!";

}  // namespace

void Storage::init(const std::string& packageName) {
    _packageName = packageName;
    _encryptionSeed = StoreDigest::seedFor(packageName);
    _filename = engine::FileUtils::getInstance()->getWritablePath() + packageName + ".gamedata";
    const std::optional<engine::VariantMap> entries = _loadFile();
    _cache = entries.value_or(engine::VariantMap());
    _corrupted = false;
    if (!entries) {
        // Damaged or out of reach: treating it as a new store would overwrite the player's progress
        // with the first write. The file stays untouched until the player decides.
        _corrupted = true;
        return;
    }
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

engine::Variant Storage::read(const std::string& key, const engine::Variant& defaultValue) {
    if (!_isUsableKey(key)) {
        return defaultValue;
    }
    const auto entry = _cache.find(key);
    return entry != _cache.end() ? entry->second : defaultValue;
}

bool Storage::write(const std::string& key, const engine::Variant& value) {
    if (!_isUsableKey(key)) {
        return false;
    }
    if (_corrupted) {
        return false;
    }
    _cache[key] = value;
    return _renewHashAndSave();
}

bool Storage::clear(const std::string& key) {
    if (!_isUsableKey(key)) {
        return false;
    }
    if (key.empty()) {
        _cache.clear();
        _corrupted = false;
    } else {
        if (_corrupted) {
            return false;
        }
        _cache.erase(key);
    }
    return _renewHashAndSave();
}

void Storage::reinit() {
    _cache = _loadFile().value_or(engine::VariantMap());
}

std::string Storage::readRaw() {
    return engine::FileUtils::getInstance()->getStringFromFile(_filename);
}

bool Storage::writeRaw(const std::string& text) {
    SaveOutcome outcome = SaveOutcome::REFUSED;
    if (!_writeGuard || _writeGuard()) {
        // Through a link to the file it names, so that a store kept elsewhere stays where the player put it.
        const bool saved =
            engine::AtomicFileWriter(_calls()).write(engine::SymbolicLink::finalTarget(_filename), text);
        outcome = saved ? SaveOutcome::SAVED : SaveOutcome::FAILED;
    }
    if (_saveListener) _saveListener(outcome);
    return outcome == SaveOutcome::SAVED;
}

bool Storage::isCorrupted() {
    return _corrupted;
}

bool Storage::isSignedStoreText(const std::string& text) {
    const std::optional<engine::VariantMap> entries = engine::PropertyList::parseMap(text);
    return entries && !entries->empty() && StoreDigest::isValid(*entries, _encryptionSeed);
}

void Storage::setFileSystemCalls(engine::FileSystemCalls* calls) {
    _fileSystemCalls = calls;
}

void Storage::setWriteGuard(std::function<bool()> guard) {
    _writeGuard = std::move(guard);
}

void Storage::setSaveListener(std::function<void(SaveOutcome)> listener) {
    _saveListener = std::move(listener);
}

std::string Storage::_generateHash() {
    return StoreDigest::compute(_cache, _encryptionSeed);
}

std::optional<engine::VariantMap> Storage::_loadFile() {
    StoreFile::Contents contents = StoreFile::read(_filename, _calls());
    if (contents.state == StoreFile::State::DAMAGED) {
        engine::log("Storage: %s: %s; kept untouched", _filename.c_str(), contents.problem.c_str());
        return std::nullopt;
    }
    return std::move(contents.entries);
}

engine::FileSystemCalls& Storage::_calls() {
    return _fileSystemCalls ? *_fileSystemCalls : engine::FileSystemCalls::posix();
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

bool Storage::_renewHashAndSave() {
    _cache[StoreDigest::KEY] = engine::Variant(_generateHash());
    // A failed write is logged by the writer and leaves the old file whole; the entries in memory
    // keep the change and the next successful write stores the whole state again.
    return writeRaw(engine::PropertyList::serialize(_cache));
}

}  // namespace vorn
