// SaveProblemNotice: one message when saves start failing on a full disk, one when a save succeeds again.
#include <gtest/gtest.h>

#include <fstream>

#include "GameSceneTestSupport.h"
#include "app/SaveProblemNotice.h"
#include "support/FailingFileSystemCalls.h"
#include "vorn/storage/Storage.h"

namespace {

// Listens for save results during each test; the tests bring about failures through the file
// system seam or the write guard and read what the host was asked to show.
class SaveProblemNoticeTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LOCALE[SaveProblemNotice::FAILED_MESSAGE_KEY] = "cannot be saved";
        LOCALE[SaveProblemNotice::RESUMED_MESSAGE_KEY] = "saved again";
        LOCALE[SaveProblemNotice::TAKEN_OVER_MESSAGE_KEY] = "taken over";
        SaveProblemNotice::listen();
    }
    void TearDown() override {
        SaveProblemNotice::stopListening();
        // A test may end with its local FailingFileSystemCalls still installed. That object is
        // gone by now, so the pointer is dropped before the base class tears down the rest.
        vorn::Storage::setFileSystemCalls(nullptr);
        vorn::Storage::setWriteGuard(nullptr);
        GameSceneTest::TearDown();
    }

    std::vector<HostCall> messages() const { return _host.callsOf("showMessage"); }
};

TEST_F(SaveProblemNoticeTest, TheDiskFillingUpAndFreedAgainIsToldOnceEach) {
    EXPECT_TRUE(vorn::Storage::write("num_coins", 100));
    EXPECT_TRUE(messages().empty()) << "saves that work are not news";

    FailingFileSystemCalls full(FileSystemFailure::NO_SPACE);
    vorn::Storage::setFileSystemCalls(&full);
    // Three failed writes, 90, 80 and 70, must give a single message.
    for (int coins = 90; coins >= 70; coins -= 10) EXPECT_FALSE(vorn::Storage::write("num_coins", coins));
    EXPECT_EQ(messages(), (std::vector<HostCall>{{"showMessage", {"cannot be saved"}}}));

    vorn::Storage::setFileSystemCalls(nullptr);
    _host.clearCalls();
    // The first write that works brings the message and also saves the coins held back in memory;
    // the second one is silent.
    EXPECT_TRUE(vorn::Storage::write("num_gems", 3));
    EXPECT_TRUE(vorn::Storage::write("num_gems", 4));
    EXPECT_EQ(messages(), (std::vector<HostCall>{{"showMessage", {"saved again"}}}));
    // Every change made while the disk was full is in the file.
    EXPECT_EQ(_store.entriesOnDisk().at("num_coins").asInt(), 70);
    EXPECT_EQ(_store.entriesOnDisk().at("num_gems").asInt(), 4);

    // Full again: told again.
    _host.clearCalls();
    vorn::Storage::setFileSystemCalls(&full);
    EXPECT_FALSE(vorn::Storage::write("num_gems", 5));
    EXPECT_EQ(messages(), (std::vector<HostCall>{{"showMessage", {"cannot be saved"}}}));
}

// A guard that returns false refuses the write. This is reported even though the full disk was
// already told, because it is a different problem.
TEST_F(SaveProblemNoticeTest, ADataFolderTakenOverIsToldOnceAndNothingAfter) {
    FailingFileSystemCalls full(FileSystemFailure::NO_SPACE);
    vorn::Storage::setFileSystemCalls(&full);
    EXPECT_FALSE(vorn::Storage::write("num_coins", 1));
    // The lock lost while the disk was full: that is what the player needs to know now.
    vorn::Storage::setWriteGuard([] { return false; });
    EXPECT_FALSE(vorn::Storage::write("num_coins", 2));
    EXPECT_FALSE(vorn::Storage::write("num_coins", 3));
    // The disk works again but the guard still refuses, so neither "saved again" nor a second
    // takeover message may appear.
    vorn::Storage::setFileSystemCalls(nullptr);
    EXPECT_FALSE(vorn::Storage::write("num_coins", 4));
    EXPECT_EQ(messages(),
              (std::vector<HostCall>{{"showMessage", {"cannot be saved"}}, {"showMessage", {"taken over"}}}));
}

// A corrupted store turns writes down by itself, so write returns false without any notice about
// saving.
TEST_F(SaveProblemNoticeTest, WritesADamagedStoreRefusesAreNoDiskProblem) {
    std::ofstream(_store.storeFile(), std::ios::binary) << "not a store";
    _store.reopen();
    ASSERT_TRUE(vorn::Storage::isCorrupted());
    EXPECT_FALSE(vorn::Storage::write("num_coins", 5));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
