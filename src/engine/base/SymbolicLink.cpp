// SymbolicLink: following the links of a path's last component one by one.
#include "engine/base/SymbolicLink.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int MAX_LINKS = 40;

}  // namespace

std::string SymbolicLink::finalTarget(const std::string& path) {
    // The common case, a plain file, costs one lstat: the store is rewritten after every change.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    fs::path current = path;
    for (int link = 0; link <= MAX_LINKS; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) return current.string();
        const fs::path target = fs::read_symlink(current, error);
        if (error) return path;
        // A relative target is taken from the link's folder; not normalised, since ".." after a
        // linked folder means the folder's real parent, as the kernel reads it.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return path;
}

}  // namespace engine
