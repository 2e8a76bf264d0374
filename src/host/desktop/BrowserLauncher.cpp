// BrowserLauncher: opens web addresses in the player's browser without a shell.
#include "host/desktop/BrowserLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "host/common/WebAddress.h"

// Checks a web address, builds the command that opens it and starts that command as a child
// process. commandFor() answers a refused address with an empty vector, which spawn() in turn
// declines to run. spawn() does not look at the arguments itself, so an address has to pass
// through commandFor() first.
extern char** environ;

bool BrowserLauncher::isAcceptedAddress(const std::string& address) {
    return isWebAddress(address);
}

std::vector<std::string> BrowserLauncher::commandFor(const std::string& address) {
    if (!isAcceptedAddress(address)) return {};
    return {OPENER, address};
}

bool BrowserLauncher::spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp finds the end of the list by this null pointer. The other pointers borrow the
    // strings of argv, which outlive the call.
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (error != 0) {
        // posix_spawnp returns its error number directly, so that value is described here and not
        // errno.
        engine::log("BrowserLauncher: cannot start %s: %s", argv[0].c_str(), std::strerror(error));
        return false;
    }
    // The opener hands the address to the browser and exits; reap it so no zombie stays behind.
    std::thread([child] {
        // waitpid() blocks until the child ends, hence a thread of its own. The process id is
        // captured by value because spawn() has returned by then.
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}
