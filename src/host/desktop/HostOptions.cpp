// HostOptions: the desktop host's own settings (resources, store page, two-player link).
#include "host/desktop/HostOptions.h"

#include <charconv>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "host/common/HostAddress.h"
#include "host/common/MessageFrame.h"

namespace {

// Relative to the program's folder: the build tree keeps the files beside the program, an installed
// tree in its data folder.
constexpr const char* LOBBY_KEY = "lobby";

// Order matters: chooseResourceRoot tries these from left to right and takes the first that holds
// the marker file, so a build tree's own folder wins over the installed one.
constexpr const char* RESOURCE_FOLDERS_BESIDE_PROGRAM[] = {"Resources", PYRAVEL_INSTALLED_RESOURCE_FOLDER};

}  // namespace

// Sorts the arguments in one pass. Fields whose option is absent keep the value the caller put in,
// and a repeated option overwrites the earlier one. On false, options and rest may be partly
// filled, so only error is meaningful then.
bool HostOptions::extract(int argc, const char* const argv[], HostOptions& options,
                          std::vector<std::string>& rest, std::string& error) {
    rest.clear();
    if (argc > 0) rest.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that takes a value must be listed here and also have its own branch below: the
        // last else treats whatever is left as --mp-port, so a name added only here would be
        // parsed as a port.
        const bool takesValue = option == "--resources" || option == "--mp-host" || option == "--mp-port" ||
                                option == "--mp-name" || option == "--mp-trace" || option == "--record" ||
                                option == "--replay" || option == "--lobby" || option == "--seed";
        if (option == "--mp-listen") {
            options.mpListen = true;
            continue;
        }
        if (!takesValue) {
            rest.push_back(option);
            continue;
        }
        // The bounds check comes first so that argv[i + 1] is read only when it exists. An empty
        // value counts as missing, which lets the other methods use an empty string for "not
        // given".
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = "missing value for " + option;
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--resources") {
            options.resourceRoot = value;
        } else if (option == "--mp-host") {
            options.mpHost = value;
        } else if (option == "--mp-trace") {
            options.mpTraceFile = value;
        } else if (option == "--lobby") {
            if (!parseHostAddress(value, DEFAULT_LOBBY_PORT, options.lobbyHost, options.lobbyPort)) {
                error = "bad value for --lobby (HOST or HOST:PORT)";
                return false;
            }
        } else if (option == "--seed") {
            long seed = 0;
            // from_chars stops at the first character that is not a digit and still reports
            // success, so the end has to be compared too: "12x" yields 12 with end at the "x" and
            // is refused. It also accepts a minus sign, hence the test for negative values.
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (failure != std::errc() || end != value.data() + value.size() || seed < 0 ||
                seed > 0xFFFFFFFFL) {
                error = "bad value for --seed (0 to 4294967295)";
                return false;
            }
            options.seed = seed;
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--replay") {
            options.replayFile = value;
        } else if (option == "--mp-name") {
            // The link's constructor quietly replaces an invalid name with the default one; the
            // same check here tells the user instead.
            if (!MessageFrame::isValidPlayerName(value)) {
                error = "bad value for --mp-name (1 to 32 bytes, no control characters)";
                return false;
            }
            options.playerName = value;
        } else {
            // Only --mp-port gets here. Port 0, which listen() would take as any free port, is
            // refused.
            int port = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (failure != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535) {
                error = "bad value for --mp-port (1 to 65535)";
                return false;
            }
            options.mpPort = port;
        }
    }
    // Checked after the loop, so the conflict is found whichever option came first.
    if (options.mpListen && !options.mpHost.empty()) {
        error = "--mp-listen and --mp-host exclude each other";
        return false;
    }
    return true;
}

std::string HostOptions::usage() {
    return "Desktop host:\n"
           "  --resources DIR         the game's built files (default: $" +
           std::string(RESOURCE_ROOT_VARIABLE) +
           ", else found beside the program)\n"
           "  --mp-listen             two players: wait for the other machine to connect\n"
           "  --mp-host ADDR          two players: connect to the machine at ADDR\n"
           "  --mp-port N             two players: UDP port (default " +
           std::to_string(DEFAULT_MP_PORT) +
           ")\n"
           "  --mp-name NAME          two players: the name the other player sees\n"
           "  --mp-trace FILE         two players: write a line per package sent and applied, with a\n"
           "                          digest of the battle as the mirror sees it\n"
           "  --lobby HOST[:PORT]     two players online: the match service (pyravel-lobby, port " +
           std::to_string(DEFAULT_LOBBY_PORT) +
           ")\n"
           "                          for quick match, private rooms and invitations; kept for later starts\n"
           "  --record FILE           write each single-player battle's replay (seeds, profile, inputs) to "
           "FILE\n"
           "  --seed N                start both random generators from N, so that a scripted run repeats\n"
           "                          exactly\n"
           "  --replay FILE           play a recorded battle again without a window and print its result\n"
           "                          and final state checksum as JSON\n";
}

// Call this after extract: a non-empty lobbyHost is the only sign that a lobby was given.
bool HostOptions::rememberLobby(const std::string& settingsPath) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!lobbyHost.empty()) {
        // The port is always written out, even when it was left to the default: "--lobby games" is
        // saved as "games:47632".
        const engine::VariantMap settings{{LOBBY_KEY, lobbyHost + ":" + std::to_string(lobbyPort)}};
        return files->writeValueMapToFile(settings, settingsPath);
    }
    const engine::VariantMap saved = files->getValueMapFromFile(settingsPath);
    const auto lobby = saved.find(LOBBY_KEY);
    // A damaged or hand-edited file is no lobby.
    if (lobby != saved.end() && lobby->second.getType() == engine::Variant::Type::STRING)
        parseHostAddress(lobby->second.asString(), DEFAULT_LOBBY_PORT, lobbyHost, lobbyPort);
    // True here does not mean a lobby was found; only a failed write gives false.
    return true;
}

// The option and the environment's folder are returned unchecked, even without the marker file;
// only the search beside the program tests for it.
std::string HostOptions::chooseResourceRoot(const char* environmentValue,
                                            const std::string& programFolder) const {
    if (!resourceRoot.empty()) return resourceRoot;
    if (environmentValue && *environmentValue) return environmentValue;
    for (const char* relative : RESOURCE_FOLDERS_BESIDE_PROGRAM) {
        // The joined path may contain "..", which lexically_normal folds away as text: "/opt/bin"
        // with "../share/pyravel" becomes "/opt/share/pyravel".
        const std::filesystem::path folder = std::filesystem::path(programFolder) / relative;
        std::error_code error;
        // With the error argument, a folder that cannot be examined counts as no match instead of
        // throwing.
        if (std::filesystem::is_regular_file(folder / RESOURCE_MARKER, error))
            return folder.lexically_normal().string();
    }
    return "";
}

// A variable that is set but empty counts as unset, so it cannot blank out the configured page.
std::string HostOptions::chooseStorePage(const char* environmentValue, const std::string& configured) {
    return environmentValue && *environmentValue ? environmentValue : configured;
}
