// Command-line parsing of the desktop runner and its input scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TestTempDir.h"
#include "engine/sdl/RunOptions.h"

using engine::RunOptions;
using engine::ScriptEvent;

namespace {

// Takes the list by value so that it can insert a program name at index 0, where argv carries one;
// tests list only the options. {"--dpi", "20"} thus arrives with argc 3. No null pointer closes
// the array, so the parser has to go by argc.
bool parse(std::vector<const char*> args, RunOptions& options, std::string& error) {
    args.insert(args.begin(), "pyravel");
    return RunOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(RunOptionsTest, ReadsEveryOption) {
    const auto script = testTempDir("pyravel-run-options") / "script.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // parse() opens the file. Seven lines give five events, since the comment and the blank line
    // add none, and frame 30 stands first to make the sorting visible.
    std::ofstream(script) << "# a comment\n\n30 touch-up 0 10 20\n10 touch-down 0 10.5 20\n10 key back\n"
                             "20 tap  ok button \n25 type  3 ABC de \n";
    RunOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--size",       "800x600",
                       "--dpi",        "320",
                       "--lang",       "de",
                       "--data-dir",   "/tmp/d",
                       "--fullscreen", "--headless",
                       "--realtime",   "--frames",
                       "90",           "--script",
                       script.c_str(), "--screenshot-at",
                       "60,5",         "--dump-scene-at",
                       "7,3",          "--screenshot-dir",
                       "/tmp/s"},
                      options, error))
        << error;
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    EXPECT_FLOAT_EQ(options.dpi, 320.0f);
    EXPECT_EQ(options.language, "de");
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.realtime);
    EXPECT_FALSE(options.rememberWindow) << "headless runs stay reproducible";
    EXPECT_EQ(options.frames, 90);
    // The frame lists come back ascending, whatever the order on the command line: "60,5" becomes
    // 5, 60.
    EXPECT_EQ(options.screenshotFrames, (std::vector<int>{5, 60}));
    EXPECT_EQ(options.dumpSceneFrames, (std::vector<int>{3, 7}));
    EXPECT_EQ(options.screenshotDir, "/tmp/s");
    EXPECT_FALSE(options.help);
    // Sorted by frame, file order kept within a frame.
    ASSERT_EQ(options.script.size(), 5u);
    EXPECT_EQ(options.script[0].kind, ScriptEvent::Kind::TOUCH_DOWN);
    EXPECT_FLOAT_EQ(options.script[0].x, 10.5f);
    EXPECT_EQ(options.script[1].kind, ScriptEvent::Kind::KEY);
    EXPECT_EQ(options.script[2].kind, ScriptEvent::Kind::TAP);
    EXPECT_EQ(options.script[2].nodeName, "ok button") << "the rest of the line, trimmed";
    EXPECT_EQ(options.script[3].kind, ScriptEvent::Kind::TYPE);
    // The 3 belongs to the text: after the action, the rest of the line is taken whole, inner
    // spaces included.
    EXPECT_EQ(options.script[3].text, "3 ABC de") << "typed as written, the ends trimmed";
    EXPECT_EQ(options.script[4].frame, 30);
    std::filesystem::remove_all(script.parent_path());

    // Fresh options, so nothing from the long command line above carries over.
    RunOptions windowed;
    ASSERT_TRUE(parse({"--size", "800x600"}, windowed, error)) << error;
    EXPECT_TRUE(windowed.rememberWindow);
}

TEST(RunOptionsTest, RejectsBadInput) {
    // Each row must fail by itself. 19.5 and 1001 lie just outside the accepted densities of 20 to
    // 1000. "nan" needs its own row because it compares false with both bounds, so a test for too
    // small or too large would let it through. "." exists but is a directory, and frame 0 is
    // refused because frames count from 1.
    const std::vector<std::vector<const char*>> cases = {
        {"--size", "800"}, {"--size", "0x600"}, {"--size"},
        {"--dpi", "-1"},   {"--frames", "ten"}, {"--screenshot-at", "5,,6"},
        {"--lang", "deu"}, {"--bogus"},         {"--script", "/nonexistent/script.txt"},
        {"--dpi", "1"},    {"--dpi", "19.5"},   {"--dpi", "1001"},
        {"--dpi", "1e30"}, {"--dpi", "inf"},    {"--dpi", "nan"},
        {"--lang", "d"},   {"--lang", "de-"},   {"--lang", "de DE"},
        {"--lang", "1e"},  {"--script", "."},   {"--dump-scene-at", "0"},
    };
    for (const auto& args : cases) {
        // New objects for each row, so a message left by one case cannot satisfy the check of the
        // next.
        RunOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(RunOptionsTest, TakesLanguageCodesWithARegionAndDensitiesAtTheBounds) {
    for (const char* code : {"de", "DE", "de-DE", "pt_BR", "es-419"}) {
        RunOptions options;
        std::string error;
        EXPECT_TRUE(parse({"--lang", code}, options, error)) << code << ": " << error;
        // The code is kept as typed, with its case and its separator unchanged.
        EXPECT_EQ(options.language, code);
    }
    // Both bounds are themselves accepted.
    for (const char* dpi : {"20", "1000"}) {
        RunOptions options;
        std::string error;
        EXPECT_TRUE(parse({"--dpi", dpi}, options, error)) << dpi << ": " << error;
    }
}

TEST(RunOptionsTest, ScriptLinesMustBeComplete) {
    // A missing, misspelt or surplus word refuses the line, as do a frame that is zero or no
    // number and a negative first touch value. Blanks after "tap" do not count as a name.
    for (const char* line :
         {"10 touch-down 0 1", "x key back", "10 key front", "10 touch-tap 0 1 2", "0 key back",
          "10 touch-up -1 1 2", "10 touch-up 0 1 2 3", "10 tap", "10 tap  \t", "10 key", "10 key q w",
          "10 window", "10 window blurred", "10 window shown now"}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(RunOptions::parseScript(line, events, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(RunOptionsTest, ABadHugeScriptLineIsQuotedOnlyByItsBeginning) {
    const std::string line = "10 key " + std::string(10'000'000, 'x');
    std::vector<ScriptEvent> events;
    std::string error;
    // The valid first line shows that the message counts lines from the start of the script, not
    // from the first failure.
    ASSERT_FALSE(RunOptions::parseScript("5 key back\n" + line + "\n", events, error));
    // The quote holds 80 bytes, here "10 key " and 73 x's, then an ellipsis in UTF-8.
    EXPECT_EQ(error, "line 2: cannot read \"" + line.substr(0, 80) + "\xE2\x80\xA6\"");
}

TEST(RunOptionsTest, ScriptThatIsAPipeADeviceOrHugeIsRefusedAtOnce) {
    const std::filesystem::path dir = testTempDir("run-options-odd-scripts");
    const std::string pipe = (dir / "pipe.txt").string();
    // mkfifo fails if the path exists, so a pipe left by an aborted run has to go first.
    std::filesystem::remove(pipe);
    // Nobody writes to this pipe. Opening it for reading in the ordinary way would block, so the
    // file type must be checked before that or the test hangs.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = (dir / "huge.txt").string();
    {
        std::ofstream out(huge);
        const std::string comment = "# " + std::string(1'000'000, '-') + "\n";
        // With <= the file ends up larger than the limit even if the limit is an exact multiple of
        // the chunk. The content is all comment lines, which leaves size as the only ground for
        // refusal.
        for (size_t written = 0; written <= RunOptions::MAX_SCRIPT_BYTES; written += comment.size())
            out << comment;
    }
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{pipe, "not a regular file"}, {"/dev/zero", "not a regular file"}, {huge, "larger than"}};
    for (const auto& c : cases) {
        RunOptions options;
        std::string error;
        EXPECT_FALSE(parse({"--script", c.path.c_str()}, options, error)) << c.path;
        EXPECT_NE(error.find("cannot read script " + c.path + ": " + c.reason), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(RunOptionsTest, LanguageFromLocaleNames) {
    // The part before "_" or "." is lowercased and kept if it has two letters. "C", "POSIX", an
    // empty name and the three-letter "fil" fall back to "en".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE.UTF-8", "de"}, {"FR", "fr"},    {"en_GB", "en"}, {"C", "en"},
        {"C.UTF-8", "en"},     {"POSIX", "en"}, {"", "en"},      {"fil_PH", "en"},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(RunOptions::languageFromLocale(locale), code) << locale;
}
