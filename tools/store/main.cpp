// pyravel-store: command-line access to the game's store files (show, verify, sign).
#include <getopt.h>

#include <cstdio>
#include <string>

#include "StoreCommands.h"

namespace {

// Seeds the digest for verify and sign unless --package replaces it; the help text prints it too.
constexpr const char* DEFAULT_PACKAGE = "com.vorn.pyravel";

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: pyravel-store [OPTION]... COMMAND FILE\n"
                 "Inspect and repair the game's store file (com.vorn.pyravel.gamedata).\n"
                 "\n"
                 "Commands:\n"
                 "  show FILE      print the entries as a JSON object\n"
                 "  verify FILE    print valid or corrupted (exit status 0 or 1)\n"
                 "  sign FILE      rewrite FILE with a valid digest over its entries\n"
                 "\n"
                 "Options:\n"
                 "  --package ID   package identifier the digest seed comes from (default %s)\n"
                 "  --help         show this help and exit\n"
                 "\n"
                 "Errors exit with status 2.\n",
                 DEFAULT_PACKAGE);
}

// Returns 2, the same status the store commands use for errors, so that 1 is left to mean a store
// that verify found corrupted.
int usageError(const std::string& message) {
    std::fprintf(stderr, "pyravel-store: %s\nTry 'pyravel-store --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The letters are only the values the switch below receives. The short option string is empty,
    // so -h and -p are not accepted. The all-zero row ends the table for getopt_long.
    static const option OPTIONS[] = {
        {"help", no_argument, nullptr, 'h'},
        {"package", required_argument, nullptr, 'p'},
        {nullptr, 0, nullptr, 0},
    };
    std::string packageName = DEFAULT_PACKAGE;
    // Silences getopt's own messages, so a bad option is reported once, through usageError.
    opterr = 0;
    int option = 0;
    while ((option = getopt_long(argc, argv, "", OPTIONS, nullptr)) != -1) {
        switch (option) {
            case 'h':
                printUsage(stdout);
                return 0;
            case 'p':
                packageName = optarg;
                break;
            default:
                return usageError((optopt != 0 ? "option needs a value: " : "unknown option: ") +
                                  std::string(argv[optind - 1]));
        }
    }
    // Once the loop ends, optind is the index of the first operand. For "pyravel-store --package
    // a.b verify f", argc is 5 and optind is 3, which leaves the two words required here.
    if (argc - optind != 2) {
        return usageError("expected a command and a file");
    }
    const std::string command = argv[optind];
    const std::string path = argv[optind + 1];
    // show takes no package name because it prints the entries without checking their digest; a
    // --package given with it has no effect.
    if (command == "show") {
        return showStore(path);
    }
    if (command == "verify") {
        return verifyStore(path, packageName);
    }
    if (command == "sign") {
        return signStore(path, packageName);
    }
    return usageError("unknown command: " + command);
}
