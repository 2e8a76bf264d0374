// DataDirectoryLock: a second process is refused while the first holds the lock, and may take it after.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
