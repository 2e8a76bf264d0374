// Links: only web addresses, passed as one argument to the opener, which starts without a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "HostFixture.h"
#include "engine/base/FileUtils.h"
#include "host/desktop/BrowserLauncher.h"
#include "host/desktop/LinkSettings.h"

namespace {

// Follows a link from its address to the opener's command line. The launcher first turns an
// address into an argument list, empty if the address is refused, and a separate step starts a
// process from such a list. The fixture tests go through the host and compare the recorded
// _commands with the expected lists. Tests that need files work in a directory of their own below
// the temporary directory, cleared first and removed at the end.
TEST(BrowserLauncherTest, WebAddressesBecomeOneArgumentOthersAreRefused) {
    // Shell characters are harmless: the address is one argument and no shell reads it.
    for (const char* address : {"https://pyravel.example.org/legal", "http://example.org",
                                "HTTPS://EXAMPLE.ORG/a?b=c&d=$(e)", "https://example.org/;rm"}) {
        EXPECT_EQ(BrowserLauncher::commandFor(address), (std::vector<std::string>{"xdg-open", address}));
    }
    // Near misses: a foreign or missing scheme, an empty host as in the last slash cases, a space,
    // tab or line break inside the address, and httpx, which merely begins like http. An entry
    // such as --help would reach the opener as an option.
    for (const char* address :
         {"", "https://example.org/ rm", "file:///etc/passwd", "javascript:alert(1)", "--help",
          "ftp://example.org", "http://", "https:///path", "https://example.org/\nx", "https://exa\tmple.org",
          "mailto:anna@example.org", "/usr/bin/xterm", "httpx://example.org"}) {
        EXPECT_TRUE(BrowserLauncher::commandFor(address).empty()) << address;
    }
}

TEST(BrowserLauncherTest, SpawnPassesArgumentsLiterallyWithoutAShell) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pyravel-host-spawn";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The semicolon is the probe: as one argument it gives a single file with this odd name, while
    // a shell would touch a in this directory and then b in the working directory.
    const std::string name = (dir / "a;touch b").string();
    ASSERT_TRUE(BrowserLauncher::spawn({"touch", name}));
    // The child runs on its own and may create the file after spawn has returned, so poll up to
    // 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_FALSE(std::filesystem::exists("b"));
    // The return value has to tell that no program was started, both for a path that does not
    // exist and for a list that names no program.
    EXPECT_FALSE(BrowserLauncher::spawn({"/nonexistent/pyravel-opener"}));
    EXPECT_FALSE(BrowserLauncher::spawn({}));
    std::filesystem::remove_all(dir);
}

class OpenUrlTest : public HostFixture {};

TEST_F(OpenUrlTest, HostStartsTheOpenerOnlyForWebAddresses) {
    _host->openUrl("https://pyravel.example.org/privacy");
    _host->openUrl("file:///home/anna/.ssh/id_rsa");
    _host->openUrl("https://example.org/ x");
    // The whole list is compared, so a refused address that still started something would show up
    // as an extra entry.
    EXPECT_EQ(_commands,
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://pyravel.example.org/privacy"}}));
}

TEST_F(OpenUrlTest, StorePageOpensTheConfiguredAddressThroughTheSameChecks) {
    _host->openStorePage();  // none configured: nothing opens
    HostOptions configured;
    configured.storePage =
        HostOptions::chooseStorePage("https://shop.example.org/pyravel", "https://a.test/");
    _extraHosts.push_back(makeHost(configured));
    _extraHosts.back()->openStorePage();
    HostOptions unsafe;
    // The first address is no web address and the fallback is empty, so opening the store page
    // must add no command.
    unsafe.storePage = HostOptions::chooseStorePage("file:///etc/passwd", "");
    _extraHosts.push_back(makeHost(unsafe));
    _extraHosts.back()->openStorePage();
    EXPECT_EQ(_commands,
              (std::vector<std::vector<std::string>>{{"xdg-open", "https://shop.example.org/pyravel"}}));
    EXPECT_EQ(HostOptions::chooseStorePage(nullptr, "https://a.test/"), "https://a.test/");
    EXPECT_EQ(HostOptions::chooseStorePage("", "https://a.test/"), "https://a.test/");
}

// The game's files as the build leaves them.
const std::string BUILT_RESOURCES = PYRAVEL_BINARY_DIR "/Resources";

TEST(LinkSettingsTest, TheShippedTextsInThePlayersLanguageUnlessTheSettingsNameWebAddresses) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pyravel-link-settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string settings = (dir / LinkSettings::FILE_NAME).string();

    // The directory was just emptied, so there is no settings file yet and the links must come
    // from the shipped texts alone.
    const LinkSettings german = LinkSettings::load(settings, BUILT_RESOURCES, "de");
    // canonical throws if the path does not exist, so the build's resources must be in place
    // before this test runs.
    const std::string texts = "file://" + std::filesystem::canonical(BUILT_RESOURCES + "/texts").string();
    EXPECT_EQ(german.menu.generalTerms, texts + "/general_terms.de.html");
    EXPECT_EQ(german.menu.legal, texts + "/legal.de.html");
    EXPECT_EQ(german.menu.privacy, texts + "/privacy.de.html");
    EXPECT_EQ(german.storePage, texts + "/store_page.de.html");
    EXPECT_EQ(LinkSettings::load(settings, BUILT_RESOURCES, "fr").menu.legal, texts + "/legal.en.html")
        << "a language without texts reads the English ones";

    engine::FileUtils::getInstance()->writeValueMapToFile({{"privacy", "https://pyravel.test/privacy"},
                                                           {"legal", "javascript:alert(1)"},
                                                           {"store_page", "https://shop.test/pyravel"}},
                                                          settings);
    // The entries are judged one by one: the refused legal address falls back to the shipped text,
    // while privacy and store_page from the same file are taken.
    const LinkSettings configured = LinkSettings::load(settings, BUILT_RESOURCES, "en");
    EXPECT_EQ(configured.menu.privacy, "https://pyravel.test/privacy");
    EXPECT_EQ(configured.menu.legal, texts + "/legal.en.html") << "not a web address: ignored";
    EXPECT_EQ(configured.storePage, "https://shop.test/pyravel");
    std::filesystem::remove_all(dir);
}

TEST_F(OpenUrlTest, TheShippedTextsOpenFromTheirFilesButNoOtherFileDoes) {
    HostOptions options;
    options.resourceRoot = BUILT_RESOURCES;
    _extraHosts.push_back(makeHost(options));
    const std::string privacy = LinkSettings::shippedText(BUILT_RESOURCES, "privacy", "en");
    ASSERT_FALSE(privacy.empty());
    // One of the four may pass. The second begins with the texts directory but climbs out of it,
    // and the last lies inside it without naming a shipped text, so comparing the start of the
    // path would not be enough.
    for (const std::string& address :
         {privacy, "file://" + BUILT_RESOURCES + "/texts/../manifest.json", std::string("file:///etc/passwd"),
          "file://" + BUILT_RESOURCES + "/texts/missing.en.html"})
        _extraHosts.back()->openUrl(address);
    EXPECT_EQ(_commands, (std::vector<std::vector<std::string>>{{"xdg-open", privacy}}));
}

}  // namespace
