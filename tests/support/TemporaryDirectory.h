// TemporaryDirectory: a fresh folder for one test's files, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// Tests work on real files; each gets its own folder so that parallel test processes never meet.
// Memory-backed /dev/shm is preferred where it exists: the store flushes every write to disk.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "pyravel-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        _path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // Full path of a file below the folder, its parent folders created.
    std::string file(const std::string& relative) const {
        const auto full = _path / relative;
        std::filesystem::create_directories(full.parent_path());
        return full.string();
    }
    std::string write(const std::string& relative, const std::string& content) const {
        const std::string full = file(relative);
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }

private:
    std::filesystem::path _path;
};
