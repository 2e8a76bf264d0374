// pyravel-store and the store file format, checked against the game's Storage and Python's plistlib.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "support/TemporaryDirectory.h"
#include "support/Utf8Cases.h"
#include "vorn/storage/Storage.h"

namespace {

using engine::Variant;
using vorn::Storage;

// Runs the store tool and Python as child processes on real store files, and holds their answers
// against what the game's Storage reads and writes. Each test has its own temporary folder; SetUp
// makes it the writable directory, so Storage::init(PACKAGE) and storePath() mean the same file.
// Storage is reached through static calls, so a test that changes the file from outside calls init
// again before it reads. The tool's exit status carries the verdict: 0 for success, 1 for a
// corrupted store under verify, 2 for a request it refuses.
const std::string PACKAGE = "com.vorn.pyravel";

struct Result {
    // Stays -1 for a child that did not exit by itself, a value no exit status can take.
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoreToolTest : public testing::Test {
protected:
    // Has to come before any Storage::init, which the test bodies call themselves. A directory
    // path has no closing slash of its own, so one is added.
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(_directory.string() + "/"); }

    std::string storePath() const { return (_directory / (PACKAGE + ".gamedata")).string(); }

    // Runs a program directly (no shell), capturing its standard output and error.
    Result run(const std::vector<std::string>& arguments) const {
        // Output goes to files instead of pipes: a pipe could fill up and block the child while
        // the parent sits in waitpid. Every run truncates both files, so a Result keeps copies of
        // their contents.
        const auto outPath = _directory / "stdout";
        const auto errPath = _directory / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The duplicated descriptors survive execv, so the new program writes to the files
            // without knowing about them.
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            argv.reserve(arguments.size() + 1);
            for (const std::string& argument : arguments) {
                // execv wants non-const pointers but does not change the strings. They belong to
                // the caller's vector, which outlives the call.
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            // execv finds the end of the list by this null pointer; the reserve above counts it.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
            // copied from the test process, which would otherwise be flushed twice. No test
            // expects 127, so a program that cannot start shows up as a wrong status.
            _exit(127);
        }
        int status = 0;
        // Waiting first guarantees that the child has finished writing before the two files are
        // read.
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath), readFile(errPath)};
    }

    // Puts the program in front: tool({"verify", file}) runs with the arguments program, "verify",
    // file. execv does not search PATH, so the macro has to hold a usable path.
    Result tool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> all = {PYRAVEL_STORE_TOOL};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(all);
    }

    // With -c the script sees the store's path as sys.argv[1].
    Result python(const std::string& script) const {
        return run({PYRAVEL_PYTHON, "-c", script, storePath()});
    }

    // Must stay declared before _directory: members are initialised in this order, and the
    // reference binds to the path inside _folder.
    TemporaryDirectory _folder;
    const std::filesystem::path& _directory = _folder.path();
};

TEST_F(StoreToolTest, GameStoreReadsWithPlistlib) {
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(1250));
    Storage::write("sounds_mute", Variant(true));
    Storage::write("music_mute", Variant(false));
    Storage::write("tutorial_progress", Variant(-1));
    // Mixes a two-byte letter with characters that are markup in XML, so both encoding and
    // escaping have to survive the trip.
    Storage::write("name", Variant(std::string("Zo\xC3\xAB <&> \"quoted\"")));

    const Result read = python(
        "import json, plistlib, sys\n"
        "with open(sys.argv[1], 'rb') as f: d = plistlib.load(f)\n"
        "print(json.dumps(d, sort_keys=True, ensure_ascii=False))\n");
    ASSERT_EQ(read.status, 0) << read.err;
    // The hash is taken from the file, so the expected text does not depend on how it is
    // calculated.
    const std::string hash =
        engine::FileUtils::getInstance()->getValueMapFromFile(storePath()).at("__hash").asString();
    EXPECT_EQ(read.out, "{\"__hash\": \"" + hash +
                            "\", \"music_mute\": false, \"name\": \"Zo\xC3\xAB <&> \\\"quoted\\\"\", "
                            "\"num_coins\": 1250, \"sounds_mute\": true, \"tutorial_progress\": -1}\n");

    const Result verified = tool({"verify", storePath()});
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(verified.out, "valid\n");
}

// The opposite direction: Python writes a store without a hash, the tool signs it, and the game
// loads it. The key a__b carries a double underscore in its middle, like the one that starts
// __hash, and must not upset signing.
TEST_F(StoreToolTest, PlistlibStoreSignedByTheToolLoadsInTheGame) {
    const Result written = python(
        "import plistlib, sys\n"
        "d = {'num_coins': 42, 'music_mute': True, 'max_level': 7, 'shop_page': 'elements', 'a__b': 0}\n"
        "with open(sys.argv[1], 'wb') as f: plistlib.dump(d, f)\n");
    ASSERT_EQ(written.status, 0) << written.err;

    const Result unsigned_ = tool({"verify", storePath()});
    EXPECT_EQ(unsigned_.status, 1);
    EXPECT_EQ(unsigned_.out, "corrupted\n");
    // The game has to reach the same verdict as the tool on the unsigned file.
    Storage::init(PACKAGE);
    EXPECT_TRUE(Storage::isCorrupted());

    const Result signed_ = tool({"sign", storePath()});
    ASSERT_EQ(signed_.status, 0) << signed_.err;
    EXPECT_EQ(tool({"verify", storePath()}).out, "valid\n");
    // The signature depends on the package name, so the same file fails under another one.
    EXPECT_EQ(tool({"verify", "--package", "com.other.game", storePath()}).out, "corrupted\n");

    // The store was last opened while unsigned; only a new init picks up the signed file.
    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    // None of the stored numbers is -1, so a lost entry cannot pass for 42 or 7.
    const Variant missing(-1);
    EXPECT_EQ(Storage::read("num_coins", missing).asInt(), 42);
    EXPECT_EQ(Storage::read("max_level", missing).asInt(), 7);
    EXPECT_TRUE(Storage::read("music_mute", missing).asBool());
    EXPECT_EQ(Storage::read("shop_page", missing).asString(), "elements");

    // The game's next write keeps the file readable for plistlib and valid for the tool.
    Storage::write("num_coins", Variant(43));
    const Result reread = python(
        "import plistlib, sys\n"
        "with open(sys.argv[1], 'rb') as f: print(plistlib.load(f)['num_coins'])\n");
    EXPECT_EQ(reread.out, "43\n") << reread.err;
    EXPECT_EQ(tool({"verify", storePath()}).status, 0);
}

TEST_F(StoreToolTest, SigningAStoreReachedThroughALinkKeepsTheLink) {
    std::filesystem::create_directories(_directory / "elsewhere");
    const std::string target = (_directory / "elsewhere" / "real.gamedata").string();
    // Uses run directly because python() would pass storePath(), where the link is still to be
    // made.
    const Result written = run({PYRAVEL_PYTHON, "-c",
                                "import plistlib, sys\n"
                                "with open(sys.argv[1], 'wb') as f: plistlib.dump({'num_coins': 42}, f)\n",
                                target});
    ASSERT_EQ(written.status, 0) << written.err;
    // A relative link target is resolved from the link's own folder, here _directory.
    std::filesystem::create_symlink("elsewhere/real.gamedata", storePath());

    const Result signed_ = tool({"sign", storePath()});
    ASSERT_EQ(signed_.status, 0) << signed_.err;
    // Writing a new file and renaming it over the path would replace the link with a plain file.
    // Verifying the target then proves that the signature reached the real store.
    EXPECT_TRUE(std::filesystem::is_symlink(storePath()));
    EXPECT_EQ(tool({"verify", target}).out, "valid\n");
}

TEST_F(StoreToolTest, ShowPrintsTheEntriesAsJson) {
    Storage::init(PACKAGE);
    Storage::write("num_gems", Variant(3));
    Storage::write("show_rate_me", Variant(true));
    Storage::write("email", Variant(std::string("a@b.c")));

    const Result shown = tool({"show", storePath()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(shown.out.c_str()).HasParseError()) << shown.out;
    ASSERT_TRUE(json.IsObject());
    // Three written entries plus __hash.
    EXPECT_EQ(json.MemberCount(), 4u);
    EXPECT_EQ(json["num_gems"].GetInt(), 3);
    EXPECT_TRUE(json["show_rate_me"].GetBool());
    EXPECT_STREQ(json["email"].GetString(), "a@b.c");
    EXPECT_TRUE(json["__hash"].IsString());
}

TEST_F(StoreToolTest, DamagedFilesAreCorruptedCannotBeShownAndAreNotSigned) {
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(1250));
    const std::string good = readFile(storePath());
    // The length is explicit because the first byte is zero, where a C string would end.
    const std::string binary("\x00\xff\x10<plist>\x80\x81\xfe", 11);
    // Two truncated stores, plain text, raw bytes, and a well-formed plist whose root is an array
    // instead of a dictionary.
    const std::string cases[] = {
        good.substr(0, good.size() / 3),
        good.substr(0, good.size() - 10),
        "num_coins = 1250",
        binary,
        "<plist version=\"1.0\"><array/></plist>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::ofstream(storePath(), std::ios::binary) << text;
        const Result verified = tool({"verify", storePath()});
        EXPECT_EQ(verified.status, 1);
        EXPECT_EQ(verified.out, "corrupted\n");

        // For verify, damage is an answer on standard output with status 1; for show and sign it
        // is an error, with status 2 and a message on standard error only.
        for (const char* command : {"show", "sign"}) {
            const Result refused = tool({command, storePath()});
            EXPECT_EQ(refused.status, 2) << command;
            EXPECT_TRUE(refused.out.empty()) << command;
            EXPECT_NE(refused.err.find("damaged store"), std::string::npos) << command << refused.err;
        }
        EXPECT_EQ(readFile(storePath()), text) << "sign left the file as it was";
    }
}

TEST_F(StoreToolTest, ShowPrintsValidJsonForAnyBytesInTheEntries) {
    // Malformed text reads as every other reader of the game reads it.
    Storage::init(PACKAGE);
    const auto& cases = utf8cases::all();
    for (size_t i = 0; i < cases.size(); ++i) {
        // The "!" puts a letter after sequences that are cut off at the end: "A\xE2\x82" must come
        // back as "A", U+FFFD, "!". The control character \x01 has to be escaped in JSON.
        Storage::write("text_" + std::to_string(i), Variant(cases[i].input + "!\x01"));
    }
    // Keys need the same repair: FE never occurs in UTF-8 and turns into U+FFFD.
    Storage::write(std::string("key\xFE"), Variant(1));

    const Result shown = tool({"show", storePath()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    rapidjson::Document json;
    // Without this flag the parser would let malformed UTF-8 through, and the test would miss it.
    json.Parse<rapidjson::kParseValidateEncodingFlag>(shown.out.c_str());
    ASSERT_FALSE(json.HasParseError()) << shown.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string key = "text_" + std::to_string(i);
        EXPECT_EQ(json[key.c_str()].GetString(), cases[i].sanitized + "!\x01");
    }
    EXPECT_EQ(json["key\xEF\xBF\xBD"].GetInt(), 1);
}

TEST_F(StoreToolTest, HelpAndErrors) {
    const Result help = tool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"show FILE", "verify FILE", "sign FILE", "--package", "--help"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }

    const std::string missing = (_directory / "missing.gamedata").string();
    // Covers an unknown option, a missing file argument, an unknown command, a file that does not
    // exist and an option without its value. An absent file is an error even for verify, not a
    // "corrupted" verdict.
    const std::vector<std::vector<std::string>> errors = {
        {"--frobnicate", "show", missing},
        {"show"},
        {"explode", missing},
        {"show", missing},
        {"verify", missing},
        {"sign", missing},
        {"verify", "--package"},
    };
    for (const auto& arguments : errors) {
        const Result result = tool(arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        EXPECT_TRUE(result.out.empty()) << arguments.front();
        EXPECT_NE(result.err.find("pyravel-store: "), std::string::npos) << arguments.front();
    }
    // Even sign must not create the file it was asked for.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
