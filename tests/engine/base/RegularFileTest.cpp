// RegularFile: whatever stands under a file's name, a read returns at once with the file or a reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/RegularFile.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

using engine::RegularFile;

// The largest size that may be read: a file of exactly this size passes and one byte more is too
// large. The table below spells the number out in "larger than 1000 bytes", so both change
// together.
constexpr size_t CAP = 1000;

TEST(RegularFileTest, ReadsRegularFilesOrTheirStartWithinTheCapAndRefusesEverythingElse) {
    TemporaryDirectory folder;
    const auto at = [&folder](const char* name) { return (folder.path() / name).string(); };
    folder.write("exact", std::string(CAP, 'x'));
    folder.write("empty", "");
    folder.write("over", std::string(CAP + 1, 'x'));
    // The target is relative and is resolved from the folder of the link, where "exact" lies.
    fs::create_symlink("exact", at("link-to-file"));
    fs::create_symlink("nothing-here", at("dangling"));
    // This device delivers bytes without end, so a reader that did not look at the file type would
    // always run into the cap.
    fs::create_symlink("/dev/zero", at("zeros"));
    fs::create_directory(at("folder"));
    // A plain open for reading on a pipe waits for a writer. None ever comes here, so a reader
    // that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        RegularFile::State state;
        size_t size;
        const char* problem;
    } cases[] = {
        {"exact", RegularFile::State::READ, CAP, ""},
        {"empty", RegularFile::State::READ, 0, ""},
        {"link-to-file", RegularFile::State::READ, CAP, ""},
        {"missing", RegularFile::State::MISSING, 0, ""},
        {"dangling", RegularFile::State::DAMAGED, 0, "a link to a file that does not exist"},
        {"over", RegularFile::State::DAMAGED, 0, "larger than 1000 bytes"},
        {"zeros", RegularFile::State::DAMAGED, 0, "not a regular file"},
        {"folder", RegularFile::State::DAMAGED, 0, "not a regular file"},
        {"pipe", RegularFile::State::DAMAGED, 0, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile::Contents contents = RegularFile::read(at(c.name), CAP);
        EXPECT_EQ(contents.state, c.state);
        EXPECT_EQ(contents.bytes.size(), c.size);
        EXPECT_EQ(contents.problem, c.problem);
        // Its start: the same, except that a longer file is read up to the bound, not refused.
        const bool longer = std::string(c.name) == "over";
        // Of the cases here, "over" is the one where the two calls differ: 1001 bytes are damaged
        // for read, while readStart returns the first 1000 without a problem.
        const RegularFile::Contents start = RegularFile::readStart(at(c.name), CAP);
        EXPECT_EQ(start.state, longer ? RegularFile::State::READ : c.state);
        EXPECT_EQ(start.bytes, longer ? std::string(CAP, 'x') : contents.bytes);
        EXPECT_EQ(start.problem, longer ? "" : c.problem);
    }
}

}  // namespace
