// The battle model compiled to WebAssembly, playing a recorded replay under node: the same command
// as the desktop program's --replay, so its outcome can be held against the native build's.
#include <cstdio>
#include <string>

#include "app/GameApplication.h"
#include "host/common/ReplayCommand.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "replay") {
        std::fputs("usage: replay_under_node.js replay FILE\n", stderr);
        return 2;
    }
    return runReplayCommand(argv[2], GameApplication::PACKAGE_ID);
}
