// FileUtils: search paths below the resource root, whole-file I/O and the writable directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/DataTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using engine::FileUtils;
using engine::VariantMap;

namespace {

// Sets an environment variable for the test and puts the old value back afterwards.
class ScopedEnvironment {
public:
    // A null value removes the variable for the scope instead of setting it, so a test can also
    // cover the case of an unset variable.
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        // The text is copied before the environment changes, because the pointer from getenv may
        // be invalid after setenv or unsetenv. An unset variable leaves _old empty, which the
        // destructor tells apart from one that was set to an empty text.
        if (const char* old = getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Nested objects unwind in reverse order: in the XDG test each xdgVariable is restored at the
    // end of its block, while homeVariable stays in force until the test ends.
    ~ScopedEnvironment() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* _name;
    std::optional<std::string> _old;
};

// A fresh FileUtils rooted in a temporary folder, so search paths and overrides never leak.
class FileUtilsTest : public ::testing::Test {
protected:
    // Destroying first drops the search paths and overrides of an instance that an earlier test in
    // this process may have left. The resource root must be set before a test uses relative names.
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        files->setResourceRoot(root.path().string());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Gives the absolute name below the root. The writing and removing calls in these tests take
    // such full names, while reads mostly use short names that go through the search.
    std::string path(const std::string& relative) const { return (root.path() / relative).string(); }

    datatest::TemporaryDirectory root;
    FileUtils* files = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, FindsFilesThroughSearchPathsInOrder) {
    root.write("hd/atlas.plist", "hd");
    root.write("common/atlas.plist", "common");
    root.write("common/only.txt", "only");
    root.write("top.txt", "top");
    // A second folder outside the root shows that an absolute search path is used as it stands and
    // not joined to the root.
    datatest::TemporaryDirectory elsewhere;
    elsewhere.write("outside.txt", "outside");

    EXPECT_EQ(files->fullPathForFilename("top.txt"), path("top.txt"));  // default: the root itself

    // The list is given with and without a closing slash and with an absolute entry. It comes back
    // as absolute folders with one slash each, so "hd" and "common/" are stored in the same form.
    files->setSearchPaths({"hd", "common/", elsewhere.path().string()});
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{path("hd/"), path("common/"), elsewhere.path().string() + "/"}));
    EXPECT_EQ(files->fullPathForFilename("atlas.plist"), path("hd/atlas.plist"));
    EXPECT_EQ(files->fullPathForFilename("only.txt"), path("common/only.txt"));
    EXPECT_EQ(files->fullPathForFilename("outside.txt"), (elsewhere.path() / "outside.txt").string());
    // Setting the paths replaced the default, so a file lying directly in the root is no longer
    // found, although it was before.
    EXPECT_EQ(files->fullPathForFilename("top.txt"), "");
    EXPECT_EQ(files->fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(files->isFileExist("missing.txt"));
    EXPECT_TRUE(files->isFileExist("only.txt"));

    // The second argument puts the path in front even though it is already in the list:
    // atlas.plist exists in both folders and now comes from common instead of hd.
    files->addSearchPath("common", true);
    EXPECT_EQ(files->getStringFromFile("atlas.plist"), "common");
    files->addSearchPath("");
    EXPECT_EQ(files->getStringFromFile("top.txt"), "top");

    // Absolute names bypass the search; paths come back normalised; folders are not files.
    EXPECT_EQ(files->fullPathForFilename(path("hd/../top.txt")), path("top.txt"));
    EXPECT_EQ(files->getStringFromFile(path("hd/atlas.plist")), "hd");
    EXPECT_TRUE(files->isDirectoryExist("hd"));
    EXPECT_FALSE(files->isFileExist("hd"));
    EXPECT_FALSE(files->isFileExist(""));
}

TEST_F(FileUtilsTest, ReadsAndWritesWholeFiles) {
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // just "a". The five bytes cover a zero, a byte that is not valid UTF-8 and a line feed, none
    // of which may be changed on the way.
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(files->writeStringToFile(binary, path("data.bin")));
    EXPECT_EQ(files->getStringFromFile("data.bin"), binary);
    EXPECT_EQ(files->getDataFromFile("data.bin"), (std::vector<uint8_t>{'a', 0, 'b', 0xff, '\n'}));

    // Writing to an existing name replaces the content; nothing of the five earlier bytes may
    // remain.
    ASSERT_TRUE(files->writeStringToFile("shorter", path("data.bin")));
    EXPECT_EQ(files->getStringFromFile("data.bin"), "shorter");

    const VariantMap map{{"num_coins", 10}, {"sounds_mute", true}, {"name", "x"}};
    ASSERT_TRUE(files->writeValueMapToFile(map, path("store.plist")));
    EXPECT_EQ(files->getValueMapFromFile("store.plist"), map);
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
    // The text breaks off inside the dictionary. The reader must give an empty map, not the part
    // it had understood.
    root.write("broken.plist", "<plist><dict><key>a</key>");
    EXPECT_TRUE(files->getValueMapFromFile("broken.plist").empty());

    // A write into a missing folder fails and leaves nothing behind.
    EXPECT_FALSE(files->writeStringToFile("x", path("no/such/folder/file.txt")));
    // The topmost missing folder is checked, so creating even the first of the parents would fail
    // the test.
    EXPECT_FALSE(std::filesystem::exists(path("no")));

    EXPECT_TRUE(files->removeFile(path("data.bin")));
    EXPECT_FALSE(files->isFileExist("data.bin"));
    EXPECT_FALSE(files->removeFile(path("data.bin")));
    EXPECT_EQ(files->getStringFromFile("data.bin"), "");
    EXPECT_TRUE(files->getDataFromFile("data.bin").empty());
    // Only the files the test wrote remain: no temporary files.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator has no defined order, so the names are sorted before the comparison.
    // The file data.bin was removed above and the failed write left none.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken.plist", "store.plist"}));
}

TEST_F(FileUtilsTest, FilesBeyondTheirBoundAreDamagedAndLogged) {
    // A valid property list, padded between its elements beyond any settings or frame list.
    const VariantMap map{{"num_coins", 10}};
    ASSERT_TRUE(files->writeValueMapToFile(map, path("settings.plist")));
    std::string text = files->getStringFromFile("settings.plist");
    // Adding as many spaces as the bound allows puts the file over it by its original length.
    // Spaces before the last closing tag keep the list valid, so the empty map below comes from
    // the size and not from a parse error.
    text.insert(text.rfind("</dict>"), std::string(FileUtils::MAX_PROPERTY_LIST_BYTES, ' '));
    ASSERT_TRUE(files->writeStringToFile(text, path("padded.plist")));
    ASSERT_TRUE(files->writeStringToFile(std::string(101, 'x'), path("text.txt")));

    std::vector<std::string> lines;
    // The handler writes into the local vector by reference, so it has to be taken out again
    // before the vector goes out of scope.
    engine::setLogHandler([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(files->getValueMapFromFile("padded.plist").empty());
    // The same 101 bytes are refused with a bound of 100 and read in full with 101: the bound
    // itself is still allowed.
    EXPECT_EQ(files->getStringFromFile("text.txt", 100), "");
    EXPECT_EQ(files->getStringFromFile("text.txt", 101), std::string(101, 'x'));
    engine::setLogHandler(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "FileUtils: \"" + path("padded.plist") + "\" is damaged: larger than " +
                             std::to_string(FileUtils::MAX_PROPERTY_LIST_BYTES) + " bytes",
                         "FileUtils: \"" + path("text.txt") + "\" is damaged: larger than 100 bytes"}));
}

TEST_F(FileUtilsTest, WritableDirectoryFollowsXdgAndOverrides) {
    const std::string home = path("home");
    ScopedEnvironment homeVariable("HOME", home.c_str());
    {
        const std::string xdg = path("xdg");
        ScopedEnvironment xdgVariable("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(files->getWritablePath(), xdg + "/pyravel/");
        // Asking for the path has also created the folder; the test never makes it.
        EXPECT_TRUE(std::filesystem::is_directory(xdg + "/pyravel"));
    }
    {
        ScopedEnvironment xdgVariable("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(files->getWritablePath(), home + "/.local/share/pyravel/");
    }
    {
        ScopedEnvironment xdgVariable("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(files->getWritablePath(), home + "/.local/share/pyravel/");
        EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share/pyravel"));

        files->setWritablePath(path("override"));
        EXPECT_EQ(files->getWritablePath(), path("override") + "/");
        EXPECT_TRUE(std::filesystem::is_directory(path("override")));
        // The names are joined as plain text, which works because the returned path ends with a
        // slash.
        ASSERT_TRUE(files->writeStringToFile("saved", files->getWritablePath() + "file.txt"));
        EXPECT_EQ(files->getStringFromFile(path("override/file.txt")), "saved");

        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), home + "/.local/share/pyravel/");
    }
}

TEST_F(FileUtilsTest, LogsWhatItCannotRead) {
    std::vector<std::string> lines;
    engine::setLogHandler([&](const std::string& line) { lines.push_back(line); });
    files->getStringFromFile("absent.txt");
    files->getValueMapFromFile("absent.plist");  // a missing settings file is normal, not logged
    engine::setLogHandler(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"FileUtils: cannot find \"absent.txt\""});
}
