// TemporaryStore: a real store file in a fresh temporary writable directory, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/base/FileUtils.h"
#include "vorn/storage/Storage.h"

// Points the writable directory at a new temporary folder and opens the game's store there, so a
// test reads and writes the real file without touching the player's data or another test's.
class TemporaryStore {
public:
    static constexpr const char* PACKAGE_NAME = "com.vorn.pyravel";

    TemporaryStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pyravel-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        _directory = pattern;
        engine::FileUtils::getInstance()->setWritablePath(_directory.string() + "/");
        vorn::Storage::init(PACKAGE_NAME);
    }
    ~TemporaryStore() {
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
    }
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;

    const std::filesystem::path& directory() const { return _directory; }
    std::filesystem::path storeFile() const { return _directory / (std::string(PACKAGE_NAME) + ".gamedata"); }

    // The entries as they are on disk now, read back independently of the store's memory.
    engine::VariantMap entriesOnDisk() const {
        return engine::FileUtils::getInstance()->getValueMapFromFile(storeFile().string());
    }

    // Opens the store again from its file, as the next start of the game would.
    void reopen() const { vorn::Storage::init(PACKAGE_NAME); }

private:
    std::filesystem::path _directory;
};
