// TemporaryStore: a real store file in a fresh temporary writable directory, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "support/TemporaryDirectory.h"
#include "vorn/storage/Storage.h"

// Points the writable directory at a new temporary folder and opens the game's store there, so a
// test reads and writes the real file without touching the player's data or another test's.
class TemporaryStore {
public:
    static constexpr const char* PACKAGE_NAME = "com.vorn.pyravel";

    TemporaryStore() {
        engine::FileUtils::getInstance()->setWritablePath(_directory.path().string() + "/");
        vorn::Storage::init(PACKAGE_NAME);
    }

    const std::filesystem::path& directory() const { return _directory.path(); }
    std::filesystem::path storeFile() const {
        return directory() / (std::string(PACKAGE_NAME) + ".gamedata");
    }

    // The entries as they are on disk now, read back independently of the store's memory.
    engine::VariantMap entriesOnDisk() const {
        return engine::FileUtils::getInstance()->getValueMapFromFile(storeFile().string());
    }

    // Opens the store again from its file, as the next start of the game would.
    void reopen() const { vorn::Storage::init(PACKAGE_NAME); }

private:
    TemporaryDirectory _directory;
};
