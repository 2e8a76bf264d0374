// AtomicFileWriter: what reaches the disk and in which order, and that nothing planted can redirect it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/Log.h"
#include "support/FailingFileSystemCalls.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

// Checks a file writer by standing between it and the operating system. The writer takes a
// FileSystemCalls object, and the tests pass in versions that forward to the real calls while
// noting their order, planting entries in the way or failing on purpose; the outcome is then read
// back from a temporary folder. The log handler and the replaced listener are shared by the whole
// process and refer to local variables here, so a test that sets one clears it before those
// variables go away.
std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists one level only, folders included. Directory iteration has no fixed order, so the names are
// sorted to be comparable with a written-out list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The real calls, each one noted in order: "open-dir", "fsync-dir", "fsync-file", "rename".
class RecordingFileSystemCalls final : public engine::FileSystemCalls {
public:
    int open(const std::string& path, int flags, mode_t mode) override {
        const int fd = _real.open(path, flags, mode);
        // Only folder opens are noted, so opening the temporary file does not appear in the
        // expected lists. The descriptor is remembered because fsync is given nothing else to tell
        // a folder from a file.
        if ((flags & O_DIRECTORY) != 0) {
            calls.push_back("open-dir " + path);
            _directory = fd;
        }
        return fd;
    }
    ssize_t read(int fd, void* data, size_t size) override { return _real.read(fd, data, size); }
    int fstat(int fd, struct stat* info) override { return _real.fstat(fd, info); }
    ssize_t write(int fd, const void* data, size_t size) override { return _real.write(fd, data, size); }
    int fsync(int fd) override {
        const int result = _real.fsync(fd);
        calls.push_back(fd == _directory ? "fsync-dir" : "fsync-file");
        return result;
    }
    int close(int fd) override {
        // Descriptor numbers are reused after a close. Without this reset, a file that got the
        // folder's old number would have its sync noted as fsync-dir.
        if (fd == _directory) _directory = -1;
        return _real.close(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        calls.push_back("rename");
        return _real.rename(from, to);
    }
    int unlink(const std::string& path) override { return _real.unlink(path); }

    // In call order. Reads, writes, closes and unlinks are forwarded without a note, and a test
    // may clear the list between two steps.
    std::vector<std::string> calls;

private:
    engine::FileSystemCalls& _real = engine::FileSystemCalls::posix();
    // The folder descriptor now open, or -1 for none; one at a time is enough for these tests.
    int _directory = -1;
};

// Before the writer creates a file, plants a link (to a file it must never touch) or a file of its
// own under exactly that name, as someone sharing the folder who could see the name would.
class PlantingFileSystemCalls final : public engine::FileSystemCalls {
public:
    PlantingFileSystemCalls(std::string victim, bool asLink) : _victim(std::move(victim)), _asLink(asLink) {}

    int open(const std::string& path, int flags, mode_t mode) override {
        // O_CREAT marks the moment a new file is about to be made. The first three such opens find
        // their name taken and the fourth is left alone, so the writer has to keep trying new
        // names to succeed.
        if ((flags & O_CREAT) != 0 && planted < 3) {
            ++planted;
            if (_asLink) {
                // This throws if the name already exists, so a writer that retried the same name
                // would not get past it.
                fs::create_symlink(_victim, path);
            } else {
                std::ofstream(path) << "planted";
            }
        }
        // The flags go through unchanged: how the planted entry is met depends on what the writer
        // itself asked for.
        return _real.open(path, flags, mode);
    }
    ssize_t read(int fd, void* data, size_t size) override { return _real.read(fd, data, size); }
    int fstat(int fd, struct stat* info) override { return _real.fstat(fd, info); }
    ssize_t write(int fd, const void* data, size_t size) override { return _real.write(fd, data, size); }
    int fsync(int fd) override { return _real.fsync(fd); }
    int close(int fd) override { return _real.close(fd); }
    int rename(const std::string& from, const std::string& to) override { return _real.rename(from, to); }
    int unlink(const std::string& path) override { return _real.unlink(path); }

    // Counts the entries planted, so that a test can tell whether the writer met any at all.
    int planted = 0;

private:
    engine::FileSystemCalls& _real = engine::FileSystemCalls::posix();
    std::string _victim;
    bool _asLink;
};

TEST(AtomicFileWriterTest, FolderIsSyncedAfterTheRenameBeforeSuccessIsReported) {
    TemporaryDirectory folder;
    const std::string target = (folder.path() / "window.plist").string();
    RecordingFileSystemCalls calls;
    ASSERT_TRUE(engine::AtomicFileWriter(calls).write(target, "new"));
    // The order is the point. Syncing the file first means the target name never refers to
    // contents that have not been flushed, and syncing the folder afterwards makes the rename
    // itself lasting.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"fsync-file", "rename",
                                                     "open-dir " + folder.path().string(), "fsync-dir"}));
    EXPECT_EQ(textOf(target), "new");
}

TEST(AtomicFileWriterTest, FolderThatCannotBeSyncedIsAFailedWrite) {
    TemporaryDirectory folder;
    const std::string target = folder.write("window.plist", "old");
    FailingFileSystemCalls calls(FileSystemFailure::FSYNC_DIRECTORY);
    std::string log;
    engine::setLogHandler([&log](const std::string& line) { log += line + "\n"; });
    const bool written = engine::AtomicFileWriter(calls).write(target, "new");
    // Removed before any check, because the handler refers to the local log.
    engine::setLogHandler(nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(log.find("fsync directory failed: Input/output error"), std::string::npos) << log;
    // The rename comes before the folder sync, so the target may already hold the new text when
    // the write is reported as failed. Only the names are checked: the target is there and no
    // temporary file is left.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"window.plist"});
}

// A browser copies its files to lasting storage when told: a removal is told as a write is, and a
// file for the player alone is never readable by others, not even for a moment.
TEST(AtomicFileWriterTest, APlayersOwnFileAndItsRemovalAreSyncedAndTold) {
    TemporaryDirectory folder;
    const std::string target = (folder.path() / "account.txt").string();
    std::vector<std::string> told;
    engine::AtomicFileWriter::setReplacedListener([&told](const std::string& path) { told.push_back(path); });
    RecordingFileSystemCalls calls;
    const engine::AtomicFileWriter writer(calls);
    ASSERT_TRUE(writer.write(target, "secret", 0600));
    // The mask keeps the permission bits, which must be exactly read and write for the owner, as
    // the mode 0600 asked.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Forgets the calls made by the write, so that the next list shows the removal alone.
    calls.calls.clear();
    EXPECT_TRUE(writer.remove(target));
    EXPECT_FALSE(fs::exists(target));
    // A removal changes the folder, so the folder is synced here too. The unlink itself is not
    // noted by the recorder.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"open-dir " + folder.path().string(), "fsync-dir"}));
    // Nothing there to remove is no failure, and nothing changed to tell of.
    EXPECT_TRUE(writer.remove(target));
    engine::AtomicFileWriter::setReplacedListener(nullptr);
    // One entry for the write and one for the first removal; the second removal adds none.
    EXPECT_EQ(told, (std::vector<std::string>{target, target}));
}

TEST(AtomicFileWriterTest, NothingPlantedUnderTheTemporaryNameIsFollowedOrOverwritten) {
    for (const bool asLink : {true, false}) {
        SCOPED_TRACE(asLink ? "a link to another file" : "a file of someone else's");
        TemporaryDirectory folder;
        // Kept outside the data folder, so that the listing below holds only the target, the
        // planted entries and whatever the writer left.
        const std::string victim = folder.write("elsewhere/precious", "precious");
        const std::string target = folder.write("data/store.gamedata", "old");
        PlantingFileSystemCalls calls(victim, asLink);
        EXPECT_TRUE(engine::AtomicFileWriter(calls).write(target, "new"));
        // Guards against an empty success: with nothing planted, the checks below would prove
        // nothing.
        EXPECT_GT(calls.planted, 0);
        EXPECT_EQ(textOf(victim), "precious");
        EXPECT_EQ(textOf(target), "new");
        // symlink_status does not follow links, so this fails if a planted link was renamed onto
        // the target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        // The planted entries stay (they are not the writer's), and no temporary file of its own does.
        size_t ownLeft = 0;
        for (const std::string& name : namesIn(folder.path() / "data")) {
            if (name == "store.gamedata") continue;
            const fs::path planted = folder.path() / "data" / name;
            // A planted entry is known by its kind in the link round and by its text in the other.
            // What is neither that nor the target must be the writer's own.
            if (asLink ? fs::is_symlink(planted) : textOf(planted.string()) == "planted") continue;
            ++ownLeft;
        }
        EXPECT_EQ(ownLeft, 0u);
    }
}

TEST(AtomicFileWriterTest, TemporaryNamesCannotBeGuessedAndAreRecognised) {
    TemporaryDirectory folder;
    const std::string target = folder.write("com.vorn.pyravel.gamedata", "old");
    // The name of an earlier version's temporary file, which anyone could work out from the pid.
    const std::string predictable = target + "." + std::to_string(getpid()) + ".0.tmp";
    const std::string victim = folder.write("victim", "precious");
    // If the writer still used this name and followed the link, the new text would land in victim.
    fs::create_symlink(victim, predictable);
    ASSERT_TRUE(engine::AtomicFileWriter().write(target, "new"));
    EXPECT_EQ(textOf(victim), "precious");
    EXPECT_EQ(textOf(target), "new");

    // A temporary name is a non-empty name followed by either 16 lowercase hex digits or two
    // decimal numbers, and then .tmp at the very end. The refused cases each break one part: no
    // middle section, capital digits, something after .tmp, or nothing in front.
    const struct {
        const char* name;
        bool temporary;
    } names[] = {
        {"com.vorn.pyravel.gamedata.0123456789abcdef.tmp", true},
        {"window.plist.4711.3.tmp", true},
        {"com.vorn.pyravel.gamedata", false},
        {"notes.tmp", false},
        {"window.plist.0123456789ABCDEF.tmp", false},
        {"window.plist.0123456789abcdef.tmp.bak", false},
        {".0123456789abcdef.tmp", false},
    };
    for (const auto& name : names)
        EXPECT_EQ(engine::AtomicFileWriter::isTemporaryName(name.name), name.temporary) << name.name;
}

TEST(AtomicFileWriterTest, LeftoversOfInterruptedWritesAreRemovedAndNothingElse) {
    TemporaryDirectory folder;
    // One leftover in each of the two recognised forms, the numbered one and the hexadecimal one.
    const std::vector<std::string> leftovers = {"com.vorn.pyravel.gamedata.4711.12.tmp",
                                                "window.plist.0123456789abcdef.tmp"};
    const std::vector<std::string> kept = {"com.vorn.pyravel.gamedata", "notes.tmp", "window.plist"};
    for (const std::string& name : leftovers) folder.write(name, "half");
    for (const std::string& name : kept) folder.write(name, "whole");
    // A folder under such a name is nobody's temporary file; neither is anything below the folder.
    folder.write("saves.0123456789abcdef.tmp/inner.1.2.tmp", "whole");
    std::string log;
    engine::setLogHandler([&log](const std::string& line) { log += line + "\n"; });
    engine::AtomicFileWriter::removeLeftovers(folder.path().string());
    engine::setLogHandler(nullptr);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"com.vorn.pyravel.gamedata", "notes.tmp",
                                        "saves.0123456789abcdef.tmp", "window.plist"}));
    // The inner file's name has the numbered form, so its survival shows that the clean-up does
    // not go down into folders.
    EXPECT_EQ(namesIn(folder.path() / "saves.0123456789abcdef.tmp"),
              std::vector<std::string>{"inner.1.2.tmp"});
    // Each removed file has to be named in the log.
    for (const std::string& name : leftovers) EXPECT_NE(log.find(name), std::string::npos) << log;
}

}  // namespace
