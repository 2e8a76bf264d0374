// A temporary folder per test process, so that tests run in parallel never share files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path testTempDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
