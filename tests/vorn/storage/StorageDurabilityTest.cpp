// The store survives a writer killed at any moment and every failing step of a file replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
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

enum class Failure { OPEN, SHORT_WRITE, NO_SPACE, FSYNC, CLOSE, RENAME };

// The real calls, with one step made to fail the way a full or broken disk fails.
class FailingFileSystemCalls final : public engine::FileSystemCalls {
public:
    explicit FailingFileSystemCalls(Failure failure) : _failure(failure) {}

    int open(const std::string& path, int flags, mode_t mode) override {
        if (_failure == Failure::OPEN) {
            errno = EACCES;
            return -1;
        }
        return _real.open(path, flags, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (_failure == Failure::SHORT_WRITE && !_wroteShort) {
            _wroteShort = true;
            return _real.write(fd, data, size / 2);
        }
        if (_failure == Failure::SHORT_WRITE || _failure == Failure::NO_SPACE) {
            errno = ENOSPC;
            return -1;
        }
        return _real.write(fd, data, size);
    }
    int fsync(int fd) override {
        if (_failure == Failure::FSYNC) {
            errno = EIO;
            return -1;
        }
        return _real.fsync(fd);
    }
    int close(int fd) override {
        const int result = _real.close(fd);
        if (_failure == Failure::CLOSE) {
            errno = EIO;
            return -1;
        }
        return result;
    }
    int rename(const std::string& from, const std::string& to) override {
        if (_failure == Failure::RENAME) {
            errno = EROFS;
            return -1;
        }
        return _real.rename(from, to);
    }
    int unlink(const std::string& path) override { return _real.unlink(path); }

private:
    engine::FileSystemCalls& _real = engine::FileSystemCalls::posix();
    Failure _failure;
    bool _wroteShort = false;
};

TEST_F(StorageDurabilityTest, FailedReplacementKeepsTheOldFileWholeAndIsLogged) {
    struct Case {
        const char* name;
        Failure failure;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"temporary file cannot be opened", Failure::OPEN, "Permission denied"},
        {"short write, then the disk is full", Failure::SHORT_WRITE, "No space left on device"},
        {"no space at all", Failure::NO_SPACE, "No space left on device"},
        {"fsync fails", Failure::FSYNC, "Input/output error"},
        {"close reports a deferred error", Failure::CLOSE, "Input/output error"},
        {"rename refused", Failure::RENAME, "Read-only file system"},
    };
    for (const Case& c : cases) {
        for (const bool raw : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (raw ? ", writeRaw" : ", write"));
            fillStore(1);
            const std::string before = fileText();
            FailingFileSystemCalls calls(c.failure);
            Storage::setFileSystemCalls(&calls);
            std::string log;
            engine::setLogHandler([&log](const std::string& line) { log += line + "\n"; });
            if (raw) {
                Storage::writeRaw("<plist version=\"1.0\"><dict/></plist>");
            } else {
                Storage::write("counter", Variant(2));
            }
            engine::setLogHandler(nullptr);
            Storage::setFileSystemCalls(nullptr);

            EXPECT_NE(log.find("Could not write"), std::string::npos) << log;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            EXPECT_EQ(fileText(), before);
            EXPECT_FALSE(std::filesystem::exists(engine::AtomicFileWriter::temporaryPathFor(storePath())));
            EXPECT_EQ(counterAtNextStart(), 1);
        }
    }
}

TEST_F(StorageDurabilityTest, StaleTemporaryFileFromACrashIsReplaced) {
    fillStore(1);
    std::ofstream(engine::AtomicFileWriter::temporaryPathFor(storePath()), std::ios::binary) << "half a sto";
    Storage::write("counter", Variant(2));
    EXPECT_FALSE(std::filesystem::exists(engine::AtomicFileWriter::temporaryPathFor(storePath())));
    EXPECT_EQ(counterAtNextStart(), 2);
}

}  // namespace
