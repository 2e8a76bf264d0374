// Temporary folders and Debian's Python for the engine data tests (files, property lists, images).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"

namespace datatest {

using ::TemporaryDirectory;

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
