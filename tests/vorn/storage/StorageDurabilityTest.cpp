// The store survives a writer killed at any moment and every failing step of a file replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "support/FailingFileSystemCalls.h"
#include "vorn/storage/StorageTestSupport.h"

namespace {

using engine::Variant;
using storagetest::PACKAGE;
using vorn::Storage;

const Variant MISSING(-1);
constexpr int PADDING_ENTRIES = 40;

// A store big enough that a rewrite can be interrupted, and a check of it as the next start sees it.
class StorageDurabilityTest : public storagetest::StorageFixture {
protected:
    // A signed store large enough that a rewrite takes a while, with "counter" at value.
    void fillStore(int value) {
        engine::VariantMap entries;
        for (int i = 0; i < PADDING_ENTRIES; ++i) {
            entries["setting_" + std::to_string(i)] = Variant(std::string(64, 'a' + i % 26));
        }
        entries["counter"] = Variant(value);
        entries[vorn::StoreDigest::KEY] =
            Variant(vorn::StoreDigest::compute(entries, vorn::StoreDigest::seedFor(PACKAGE)));
        writeFileText(engine::PropertyList::serialize(entries));
        Storage::init(PACKAGE);
        ASSERT_FALSE(Storage::isCorrupted());
    }

    // The store at the next start: valid, complete, and its counter.
    int counterAtNextStart() {
        Storage::init(PACKAGE);
        EXPECT_FALSE(Storage::isCorrupted());
        EXPECT_EQ(Storage::read("setting_" + std::to_string(PADDING_ENTRIES - 1), MISSING).asString(),
                  std::string(64, 'a' + (PADDING_ENTRIES - 1) % 26));
        return Storage::read("counter", MISSING).asInt();
    }
};

TEST_F(StorageDurabilityTest, WriterKilledAtRandomMomentsLeavesTheOldOrTheNewStore) {
    fillStore(0);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int last = 0;
    for (int round = 0; round < 200; ++round) {
        // In the first round the writer reports its first finished write before the clock starts, so
        // that at least one new value is known to have reached the file however slow the disk is.
        int firstWrite[2] = {-1, -1};
        if (round == 0) {
            ASSERT_EQ(pipe(firstWrite), 0);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (firstWrite[0] >= 0) {
                close(firstWrite[0]);
            }
            for (int value = last + 1;; ++value) {
                Storage::write("counter", Variant(value));
                if (firstWrite[1] >= 0) {
                    const char done = 1;
                    if (write(firstWrite[1], &done, 1) != 1) {
                        _exit(1);
                    }
                    close(firstWrite[1]);
                    firstWrite[1] = -1;
                }
            }
        }
        bool firstWriteDone = true;
        if (round == 0) {
            close(firstWrite[1]);
            char done = 0;
            firstWriteDone = read(firstWrite[0], &done, 1) == 1;
            close(firstWrite[0]);
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(firstWriteDone);
        ASSERT_TRUE(WIFSIGNALED(status));

        const int counter = counterAtNextStart();
        ASSERT_FALSE(Storage::isCorrupted()) << "round " << round;
        // Never the default, never older than what the last round found.
        ASSERT_GE(counter, last) << "round " << round;
        last = counter;
    }
    EXPECT_GT(last, 0);
}

TEST_F(StorageDurabilityTest, FailedReplacementKeepsTheOldFileWholeAndIsLogged) {
    struct Case {
        const char* name;
        FileSystemFailure failure;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"temporary file cannot be opened", FileSystemFailure::OPEN, "Permission denied"},
        {"short write, then the disk is full", FileSystemFailure::SHORT_WRITE, "No space left on device"},
        {"no space at all", FileSystemFailure::NO_SPACE, "No space left on device"},
        {"fsync fails", FileSystemFailure::FSYNC, "Input/output error"},
        {"close reports a deferred error", FileSystemFailure::CLOSE, "Input/output error"},
        {"rename refused", FileSystemFailure::RENAME, "Read-only file system"},
    };
    // Every way the store rewrites its file, each reporting whether the file reached the disk.
    const struct {
        const char* name;
        bool (*change)();
    } changes[] = {
        {"write", [] { return Storage::write("counter", Variant(2)); }},
        {"clear", [] { return Storage::clear("counter"); }},
        {"clear all", [] { return Storage::clear(""); }},
        {"writeRaw", [] { return Storage::writeRaw("<plist version=\"1.0\"><dict/></plist>"); }},
    };
    for (const Case& c : cases) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + change.name);
            fillStore(1);
            const std::string before = fileText();
            FailingFileSystemCalls calls(c.failure);
            Storage::setFileSystemCalls(&calls);
            std::string log;
            engine::setLogHandler([&log](const std::string& line) { log += line + "\n"; });
            EXPECT_FALSE(change.change());
            engine::setLogHandler(nullptr);
            Storage::setFileSystemCalls(nullptr);

            EXPECT_NE(log.find("Could not write"), std::string::npos) << log;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            EXPECT_EQ(fileText(), before);
            EXPECT_EQ(filesInDirectory(), std::vector<std::string>{PACKAGE + ".gamedata"});
            EXPECT_EQ(counterAtNextStart(), 1);
        }
    }
    fillStore(1);
    EXPECT_TRUE(Storage::write("counter", Variant(2)));
    EXPECT_TRUE(Storage::clear("other"));
    EXPECT_TRUE(Storage::writeRaw(fileText()));
}

TEST_F(StorageDurabilityTest, TwoWritersOnOneFileNeverLeaveAMixOfBoth) {
    // Each writer checks after each of its writes that the file is one writer's whole content.
    const auto writeAndCheck = [this](char mine) {
        const std::string content(256 * 1024, mine);
        for (int i = 0; i < 40; ++i) {
            if (!engine::FileUtils::getInstance()->writeStringToFile(content, storePath())) return false;
            const std::string now = fileText();
            const bool whole =
                now.size() == content.size() && now.find_first_not_of(now.front()) == std::string::npos;
            if (!whole) return false;
        }
        return true;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(writeAndCheck('b') ? 0 : 1);
    }
    const bool parentSawWholeFiles = writeAndCheck('a');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(parentSawWholeFiles);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{PACKAGE + ".gamedata"});
}

}  // namespace
