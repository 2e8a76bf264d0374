// The host's command-line options: taken out of the command line, the rest left for the runner.
#include <gtest/gtest.h>

#include "host/desktop/HostOptions.h"

namespace {

bool extract(std::vector<const char*> argv, HostOptions& options, std::vector<std::string>& rest,
             std::string& error) {
    argv.insert(argv.begin(), "pyravel");
    return HostOptions::extract(static_cast<int>(argv.size()), argv.data(), options, rest, error);
}

TEST(HostOptionsTest, HostOptionsAreTakenOutAndTheRestStaysInOrder) {
    HostOptions options;
    std::vector<std::string> rest;
    std::string error;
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
    EXPECT_EQ(defaults.chooseResourceRoot(nullptr, "/build/Resources"), "/build/Resources");
    EXPECT_EQ(defaults.chooseResourceRoot("", "/build/Resources"), "/build/Resources");
    EXPECT_EQ(defaults.chooseResourceRoot("/env", "/build/Resources"), "/env");
    EXPECT_EQ(options.chooseResourceRoot("/env", "/build/Resources"), "/opt/pyravel");
}

TEST(HostOptionsTest, BadValuesAreErrors) {
    const std::vector<std::vector<const char*>> cases = {
        {"--mp-port", "0"},    {"--mp-port", "65536"},
        {"--mp-port", "12x"},  {"--mp-port"},
        {"--mp-host"},         {"--resources", ""},
        {"--mp-name", "a\tb"}, {"--mp-listen", "--mp-host", "10.0.0.2"},
    };
    for (const auto& argv : cases) {
        HostOptions options;
        std::vector<std::string> rest;
        std::string error;
        EXPECT_FALSE(extract(argv, options, rest, error)) << argv[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
