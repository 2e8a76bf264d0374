// DataDirectoryLock: a second process is refused while the first holds the lock, and may take it after.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/DataDirectoryLock.h"
#include "support/TemporaryDirectory.h"

namespace {

// Whether a fresh process can take the lock on the directory (a lock taken by this process would
// not stop another lock from this process, so the question goes to a child).
bool otherProcessCanLock(const std::string& directory) {
    const pid_t child = fork();
    if (child == 0) {
        engine::DataDirectoryLock lock;
        std::string error;
        const bool locked = lock.acquire(directory, "game.lock", error);
        const bool explained = locked || error.find("already running") != std::string::npos;
        _exit(locked ? 0 : explained ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "refused without saying why";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DataDirectoryLockTest, SecondProcessIsRefusedUntilTheFirstLetsGo) {
    TemporaryDirectory folder;
    const std::string directory = (folder.path() / "new" / "data").string();
    EXPECT_TRUE(otherProcessCanLock(directory)) << "a lock held by a process that ended is free";
    std::optional<engine::DataDirectoryLock> lock(std::in_place);
    std::string error;
    ASSERT_TRUE(lock->acquire(directory, "game.lock", error)) << error;
    EXPECT_TRUE(lock->isHeld());
    EXPECT_FALSE(otherProcessCanLock(directory));
    lock.reset();
    EXPECT_TRUE(otherProcessCanLock(directory));
}

// A second process that locks the directory and then waits until told to let go (a byte on the
// pipe), as a second game would run beside the first.
struct OtherGame {
    explicit OtherGame(const std::string& directory) {
        int started[2];
        EXPECT_EQ(pipe(started), 0);
        EXPECT_EQ(pipe(_release), 0);
        _pid = fork();
        if (_pid == 0) {
            engine::DataDirectoryLock lock;
            std::string error;
            const char locked = lock.acquire(directory, "game.lock", error) ? 1 : 0;
            if (write(started[1], &locked, 1) != 1) _exit(1);
            char go = 0;
            _exit(read(_release[0], &go, 1) == 1 ? 0 : 1);
        }
        char locked = 0;
        EXPECT_EQ(read(started[0], &locked, 1), 1);
        lockedIt = locked == 1;
        close(started[0]);
        close(started[1]);
    }
    ~OtherGame() {
        const char go = 1;
        EXPECT_EQ(write(_release[1], &go, 1), 1);
        int status = 0;
        waitpid(_pid, &status, 0);
        close(_release[0]);
        close(_release[1]);
    }
    bool lockedIt = false;

private:
    pid_t _pid = -1;
    int _release[2] = {-1, -1};
};

TEST(DataDirectoryLockTest, ADeletedLockFileIsTakenAgainUnlessAnotherGameTookOver) {
    TemporaryDirectory folder;
    const std::string directory = folder.path().string();
    const std::string lockFile = directory + "/game.lock";
    engine::DataDirectoryLock lock;
    std::string error;
    ASSERT_TRUE(lock.acquire(directory, "game.lock", error)) << error;
    EXPECT_TRUE(lock.confirm(error));

    // Deleted while nobody else came: the next write takes the lock on a new file, which keeps
    // a second game out again.
    std::filesystem::remove(lockFile);
    EXPECT_TRUE(lock.confirm(error)) << error;
    EXPECT_FALSE(otherProcessCanLock(directory));

    // Deleted, and a second game locked the new file: the first may write no more, not even once
    // the second has gone (it may have saved its own progress meanwhile).
    std::filesystem::remove(lockFile);
    {
        OtherGame other(directory);
        ASSERT_TRUE(other.lockedIt);
        error.clear();
        EXPECT_FALSE(lock.confirm(error));
        EXPECT_NE(error.find("another game may be using the data directory"), std::string::npos) << error;
    }
    error.clear();
    EXPECT_FALSE(lock.confirm(error));
    EXPECT_EQ(error, "") << "said once";
    EXPECT_FALSE(lock.isHeld());
}

TEST(DataDirectoryLockTest, UnusableDirectoryIsReported) {
    TemporaryDirectory folder;
    const std::string file = folder.write("plain-file", "x");
    engine::DataDirectoryLock lock;
    std::string error;
    EXPECT_FALSE(lock.acquire(file, "game.lock", error));
    EXPECT_NE(error.find("cannot open the lock file"), std::string::npos) << error;
    EXPECT_FALSE(lock.isHeld());
}

}  // namespace
