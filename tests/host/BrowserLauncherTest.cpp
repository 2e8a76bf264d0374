// Links: only web addresses, passed as one argument to the opener, which starts without a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "HostFixture.h"
#include "host/desktop/BrowserLauncher.h"

namespace {

// Checks the way from an address to a started program. BrowserLauncher::commandFor turns an
// address into an argument list, or an empty list when it refuses, and spawn starts such a list as
// a process. The fixture tests go through the host's openUrl and openStorePage and compare the
// commands recorded in _commands, where a refused address shows as a missing entry.
TEST(BrowserLauncherTest, WebAddressesBecomeOneArgumentOthersAreRefused) {
    // Shell characters are harmless: the address is one argument and no shell reads it.
    for (const char* address : {"https://pyravel.example.org/legal", "http://example.org",
                                "HTTPS://EXAMPLE.ORG/a?b=c&d=$(e)", "https://example.org/;rm"}) {
        EXPECT_EQ(BrowserLauncher::commandFor(address), (std::vector<std::string>{"xdg-open", address}));
    }
    // The scheme must match as a whole, so httpx fails; a right scheme without a host fails too,
    // as does a space, tab or line break, even after a valid host.
    for (const char* address :
         {"", "https://example.org/ rm", "file:///etc/passwd", "javascript:alert(1)", "--help",
          "ftp://example.org", "http://", "https:///path", "https://example.org/\nx", "https://exa\tmple.org",
          "mailto:anna@example.org", "/usr/bin/xterm", "httpx://example.org"}) {
        EXPECT_TRUE(BrowserLauncher::commandFor(address).empty()) << address;
    }
}

TEST(BrowserLauncherTest, SpawnPassesArgumentsLiterallyWithoutAShell) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pyravel-host-spawn";
    // A file left by an earlier run would end the wait below before touch had done anything.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "a;touch b").string();
    ASSERT_TRUE(BrowserLauncher::spawn({"touch", name}));
    // The process runs on its own, so the file may appear after spawn has returned; the wait gives
    // up after 200 steps of 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(name));
    // A shell would split the name at the semicolon and create a in dir and b in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_FALSE(std::filesystem::exists("b"));
    EXPECT_FALSE(BrowserLauncher::spawn({"/nonexistent/pyravel-opener"}));
    EXPECT_FALSE(BrowserLauncher::spawn({}));
    std::filesystem::remove_all(dir);
}

class OpenUrlTest : public HostFixture {};

TEST_F(OpenUrlTest, HostStartsTheOpenerOnlyForWebAddresses) {
    _host->openUrl("https://pyravel.example.org/privacy");
    _host->openUrl("file:///home/anna/.ssh/id_rsa");
    _host->openUrl("https://example.org/ x");
    EXPECT_EQ(_commands,
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://pyravel.example.org/privacy"}}));
}

TEST_F(OpenUrlTest, StorePageOpensTheConfiguredAddressThroughTheSameChecks) {
    _host->openStorePage();
    HostOptions configured;
    configured.storePage = HostOptions::chooseStorePage("https://shop.example.org/pyravel");
    _extraHosts.push_back(makeHost(configured));
    _extraHosts.back()->openStorePage();
    // This host adds no third command, so a refused address is not swapped for the default page,
    // unlike the null and empty settings below.
    HostOptions unsafe;
    unsafe.storePage = HostOptions::chooseStorePage("file:///etc/passwd");
    _extraHosts.push_back(makeHost(unsafe));
    _extraHosts.back()->openStorePage();
    EXPECT_EQ(_commands,
              (std::vector<std::vector<std::string>>{{"xdg-open", HostOptions::DEFAULT_STORE_PAGE},
                                                     {"xdg-open", "https://shop.example.org/pyravel"}}));
    EXPECT_EQ(HostOptions::chooseStorePage(nullptr), HostOptions::DEFAULT_STORE_PAGE);
    EXPECT_EQ(HostOptions::chooseStorePage(""), HostOptions::DEFAULT_STORE_PAGE);
}

}  // namespace
