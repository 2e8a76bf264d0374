// Temporary folders and Debian's Python for the engine data tests (files, property lists, images).
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace datatest {

// A fresh folder below the system's temporary directory, removed with everything in it afterwards.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pyravel-data-XXXXXX").string();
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

struct PythonResult {
    int status = -1;
    std::string output;
};

// Runs a script with Debian's Python (the one with the imaging packages); the arguments are paths
// made by the test, quoted for the shell.
inline PythonResult runPython(const TemporaryDirectory& directory, const std::string& script,
                              const std::vector<std::string>& arguments = {}) {
    const std::string scriptPath = directory.write("script.py", script);
    std::string command = "/usr/bin/python3 '" + scriptPath + "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1";
    PythonResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace datatest
