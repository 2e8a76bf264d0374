// SymbolicLink: where a chain of links ends, so that a write replaces the file a link points to.
#pragma once

#include <string>

namespace engine {

// A player who keeps the store on another disk links it into the data folder. Replacing the file
// atomically renames a new file over the old one, which would put a plain file in the link's place;
// writing to the end of the chain instead keeps the link and updates the file it names, in that
// file's own folder.
class SymbolicLink {
public:
    SymbolicLink() = delete;

    // path itself when it is not a link; else the path the last link of the chain names, whether or
    // not anything is there. A chain that does not end (a loop) gives path.
    static std::string finalTarget(const std::string& path);
};

}  // namespace engine
