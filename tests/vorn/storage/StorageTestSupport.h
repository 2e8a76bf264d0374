// A fixture that gives every storage test its own writable directory and reads the store file back.
#pragma once

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "support/TemporaryDirectory.h"
#include "vorn/storage/Storage.h"
#include "vorn/storage/StoreDigest.h"

namespace storagetest {

inline const std::string PACKAGE = "com.vorn.pyravel";

// Each test gets its own writable folder and the real file calls; the file is read back directly.
class StorageFixture : public testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(_directory.string() + "/");
        vorn::Storage::setFileSystemCalls(nullptr);
    }

    void TearDown() override { vorn::Storage::setFileSystemCalls(nullptr); }

    std::string storePath() const { return (_directory / (PACKAGE + ".gamedata")).string(); }

    std::string fileText() const {
        std::ifstream in(storePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void writeFileText(const std::string& text) const {
        std::ofstream(storePath(), std::ios::binary) << text;
    }

    engine::VariantMap fileEntries() const {
        return engine::FileUtils::getInstance()->getValueMapFromFile(storePath());
    }

    // Names in the store's folder: a write must leave no temporary file behind.
    std::vector<std::string> filesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void writeFileEntries(const engine::VariantMap& entries) const {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(entries, storePath()));
    }

    TemporaryDirectory _folder;
    const std::filesystem::path& _directory = _folder.path();
};

// The digest of a concatenated entry text, computed here straight from the published XXH32.
inline std::string digestOfText(const std::string& text) {
    const uint32_t seed = vorn::StoreDigest::seedFor(PACKAGE);
    auto hex = [](uint32_t value) {
        char buffer[9];
        std::snprintf(buffer, sizeof(buffer), "%x", static_cast<unsigned>(value));
        return std::string(buffer);
    };
    const std::string first = hex(XXH32(text.data(), text.size(), seed));
    return first.size() == 8 ? first + hex(XXH32(first.data(), first.size(), seed)) : first;
}

}  // namespace storagetest
