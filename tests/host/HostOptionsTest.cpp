// The host's command-line options: taken out of the command line, the rest left for the runner.
#include <gtest/gtest.h>

#include "host/desktop/HostOptions.h"
#include "support/TemporaryDirectory.h"

namespace {

// Runs the option parser on command lines built in memory and checks what it takes, leaves and
// refuses. This helper puts a program name in front, as a real argv has one, and the parser keeps
// it as the first entry of the rest. The vector is taken by value, so the insertion does not touch
// the caller's list. The tests for resources and the lobby use temporary directories in place of
// the installed tree and the settings file.
bool extract(std::vector<const char*> argv, HostOptions& options, std::vector<std::string>& rest,
             std::string& error) {
    argv.insert(argv.begin(), "pyravel");
    return HostOptions::extract(static_cast<int>(argv.size()), argv.data(), options, rest, error);
}

TEST(HostOptionsTest, HostOptionsAreTakenOutAndTheRestStaysInOrder) {
    HostOptions options;
    std::vector<std::string> rest;
    std::string error;
    // Options of both kinds are mixed on purpose: "--mp-port 5000" must go together with its
    // value, while "--frames 5" must stay together with its own.
    ASSERT_TRUE(extract({"--headless", "--mp-host", "192.168.1.20", "--frames", "5", "--mp-port", "5000",
                         "--resources", "/opt/pyravel", "--mp-name", "Anna", "--mp-trace", "/tmp/t"},
                        options, rest, error));
    EXPECT_EQ(rest, (std::vector<std::string>{"pyravel", "--headless", "--frames", "5"}));
    EXPECT_EQ(options.mpHost, "192.168.1.20");
    EXPECT_EQ(options.mpPort, 5000);
    EXPECT_EQ(options.resourceRoot, "/opt/pyravel");
    EXPECT_EQ(options.playerName, "Anna");
    EXPECT_EQ(options.mpTraceFile, "/tmp/t");
    EXPECT_FALSE(options.mpListen);

    const HostOptions defaults;
    EXPECT_EQ(defaults.mpPort, HostOptions::DEFAULT_MP_PORT);
    // The order of preference is the option, then the environment, then the program's folder:
    // "/env" wins over "/build", and "/opt/pyravel" wins over both.
    EXPECT_EQ(defaults.chooseResourceRoot("/env", "/build"), "/env");
    EXPECT_EQ(options.chooseResourceRoot("/env", "/build"), "/opt/pyravel");
}

// Without an option or the environment, the files are looked for beside the program: the build
// tree's Resources, or the installed tree's share/pyravel seen from bin, wherever either lies.
TEST(HostOptionsTest, ResourcesAreFoundFromTheProgramsOwnFolder) {
    const TemporaryDirectory build, installed, empty;
    build.write("Resources/manifest.json", "{}");
    installed.write("share/pyravel/manifest.json", "{}");
    installed.file("bin/pyravel");
    // A folder without the pipeline's manifest is not taken for the game's files.
    empty.file("Resources/graphics/bg_battle.jpg");
    const HostOptions defaults;
    EXPECT_EQ(defaults.chooseResourceRoot(nullptr, build.path().string()),
              (build.path() / "Resources").string());
    // Seen from bin, the files lie one level up and then down in share/pyravel, whereas the build
    // tree has Resources directly in the program's folder.
    EXPECT_EQ(defaults.chooseResourceRoot("", (installed.path() / "bin").string()),
              (installed.path() / "share/pyravel").string());
    EXPECT_EQ(defaults.chooseResourceRoot(nullptr, empty.path().string()), "");
}

TEST(HostOptionsTest, BadValuesAreErrors) {
    // Ports 0 and 65536 lie just outside the range 1 to 65535, and "12x" shows that a number must
    // be used up to its end. An option may not stand last without its value, a name may not
    // contain a tab, and listening excludes naming a host to join.
    const std::vector<std::vector<const char*>> cases = {
        {"--mp-port", "0"},    {"--mp-port", "65536"},
        {"--mp-port", "12x"},  {"--mp-port"},
        {"--mp-host"},         {"--resources", ""},
        {"--mp-name", "a\tb"}, {"--mp-listen", "--mp-host", "10.0.0.2"},
        {"--lobby", "host:0"}, {"--lobby", "a b"},
        {"--lobby", ":47632"}, {"--lobby", "host:"},
    };
    for (const auto& argv : cases) {
        HostOptions options;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(extract(argv, options, rest, error)) << argv[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostOptionsTest, TheLobbyIsKeptBetweenStartsUntilAnotherIsGiven) {
    const TemporaryDirectory data;
    const std::string settings = data.file(HostOptions::LOBBY_SETTINGS_FILE);
    // Plays one whole start: parse the command line, then let rememberLobby save a given lobby or
    // fill in the saved one. The calls below share one settings file, so their order matters.
    const auto lobbyAfter = [&](std::vector<const char*> argv) {
        HostOptions options;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_TRUE(extract(argv, options, rest, error)) << error;
        EXPECT_TRUE(options.rememberLobby(settings));
        return options.lobbyHost + ":" + std::to_string(options.lobbyPort);
    };
    EXPECT_EQ(lobbyAfter({}), ":" + std::to_string(HostOptions::DEFAULT_LOBBY_PORT)) << "none saved yet";
    // Without a port the default is filled in, and the next start without options gets host and
    // port back from the file.
    EXPECT_EQ(lobbyAfter({"--lobby", "lobby.example.org"}), "lobby.example.org:47632");
    EXPECT_EQ(lobbyAfter({}), "lobby.example.org:47632");
    EXPECT_EQ(lobbyAfter({"--lobby", "10.0.0.5:5000"}), "10.0.0.5:5000");
    // An option that has nothing to do with the lobby leaves the saved one in force.
    EXPECT_EQ(lobbyAfter({"--headless"}), "10.0.0.5:5000");
    // A hand-edited file with something that is no address is no lobby.
    data.write(HostOptions::LOBBY_SETTINGS_FILE,
               "<plist><dict><key>lobby</key><string>;rm -rf /</string></dict></plist>");
    // The unusable entry leads back to the state before any lobby was saved, and rememberLobby
    // still returns true, as the helper expects.
    EXPECT_EQ(lobbyAfter({}), ":" + std::to_string(HostOptions::DEFAULT_LOBBY_PORT));
}

}  // namespace
