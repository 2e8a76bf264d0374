// The three commands of pyravel-store on one store file.
#pragma once

#include <string>

// Each returns the program's exit status and reports errors on standard error.
int showStore(const std::string& path);
int verifyStore(const std::string& path, const std::string& packageName);
int signStore(const std::string& path, const std::string& packageName);
