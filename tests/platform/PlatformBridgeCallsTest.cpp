// Tests of the bridge's calls to the host: arguments, indicators and the settings they store.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <thread>

#include "engine/base/MissingLookups.h"
#include "engine/base/RandomHelper.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformBridge.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"

namespace {

// Calls go to a recording host; settings they change land in a real store file.
class PlatformBridgeCallsTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for every test, so each one starts with its own
    // store and an empty call record.
    TemporaryStore _store;
    RecordingHost _host;
};

// The expected list is complete and in order: a call too many, one missing or two swapped fail the
// case. The label names the failing case in the output.
struct CallCase {
    const char* label;
    std::function<void()> call;
    std::vector<HostCall> expected;
};

// Arguments are recorded as text, so flags appear as "true" or "false" and numbers in decimal. In
// the cases that use this, it follows the actual request.
const HostCall SHOW_GAME_SERVICES_INDICATOR = {"setLoadingAnimationVisible", {"true", "1"}};

TEST_F(PlatformBridgeCallsTest, EveryCallReachesTheHostWithItsArgumentsAndIndicator) {
    const std::vector<CallCase> cases = {
        {"showMessage", [] { PlatformBridge::showMessage("Hallo"); }, {{"showMessage", {"Hallo"}}}},
        {"setLoadingAnimationVisible",
         [] { PlatformBridge::setLoadingAnimationVisible(false, 3); },
         {{"setLoadingAnimationVisible", {"false", "3"}}}},
        {"openStorePage", [] { PlatformBridge::openStorePage(); }, {{"openStorePage", {}}}},
        {"openUrl",
         [] { PlatformBridge::openUrl("https://example.org/a b"); },
         {{"openUrl", {"https://example.org/a b"}}}},
        {"requestKeyboardInput",
         [] { PlatformBridge::requestKeyboardInput("storageCorruption"); },
         {{"requestKeyboardInput", {"storageCorruption"}}}},
        {"showStorageCorruptionSupportFeedback",
         [] { PlatformBridge::showStorageCorruptionSupportFeedback("requestSuccess"); },
         {{"showStorageCorruptionSupportFeedback", {"requestSuccess"}}}},
        {"playVideoAd",
         [] { PlatformBridge::playVideoAd(true); },
         {{"playVideoAd", {"true"}}, {"setLoadingAnimationVisible", {"true", "4"}}}},
        {"initTuneTracker",
         [] { PlatformBridge::initTuneTracker("12345", false); },
         {{"initTuneTracker", {"12345", "false"}}}},
        {"trackTuneLevelAchievedEvent",
         [] { PlatformBridge::trackTuneLevelAchievedEvent(17); },
         {{"trackTuneLevelAchievedEvent", {"17"}}}},
        {"requestGameServicesLoginState",
         [] { PlatformBridge::requestGameServicesLoginState(); },
         {{"requestGameServicesLoginState", {}}}},
        {"silent login", [] { PlatformBridge::loginToGameServices(false); }, {{"loginToGameServices", {}}}},
        {"explicit login",
         [] { PlatformBridge::loginToGameServices(true); },
         {{"loginToGameServices", {}}, SHOW_GAME_SERVICES_INDICATOR}},
        {"logout", [] { PlatformBridge::logoutOfGameServices(); }, {{"logoutOfGameServices", {}}}},
        {"showLeaderboard",
         [] { PlatformBridge::showLeaderboard(); },
         {{"showLeaderboard", {}}, SHOW_GAME_SERVICES_INDICATOR}},
        {"showAchievements",
         [] { PlatformBridge::showAchievements(); },
         {{"showAchievements", {}}, SHOW_GAME_SERVICES_INDICATOR}},
        {"uploadScore", [] { PlatformBridge::uploadScore(42); }, {{"uploadScore", {"42"}}}},
        {"uploadAchievement",
         [] { PlatformBridge::uploadAchievement("500_kills", 731); },
         {{"uploadAchievement", {"500_kills", "731"}}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // Without this the record would still hold the calls of the earlier cases, and the
        // comparison of the whole list would fail from the second case on.
        _host.clearCalls();
        testCase.call();
        EXPECT_EQ(_host.calls(), testCase.expected);
    }
}

TEST_F(PlatformBridgeCallsTest, ExplicitLoginAndLogoutKeepTheAutoLoginSettingInTheStoreFile) {
    // The silent login has to come first: the check relies on no store file existing yet, and the
    // explicit login creates one.
    PlatformBridge::loginToGameServices(false);
    EXPECT_FALSE(std::filesystem::exists(_store.storeFile())) << "the silent login must not store anything";

    PlatformBridge::loginToGameServices(true);
    // Reads the file and not the storage in memory, so the setting must be written out by the time
    // the login call returns.
    EXPECT_TRUE(_store.entriesOnDisk().at(PlatformBridge::AUTO_LOGIN_KEY).asBool());

    PlatformBridge::logoutOfGameServices();
    EXPECT_FALSE(_store.entriesOnDisk().at(PlatformBridge::AUTO_LOGIN_KEY).asBool());
}

TEST_F(PlatformBridgeCallsTest, WithoutAHostCallsAreSkippedButSettingsStillChange) {
    // The recording host still exists but is detached, so an empty record shows that the three
    // calls below were dropped and did not crash.
    PlatformBridge::setHost(nullptr);
    PlatformBridge::loginToGameServices(true);
    PlatformBridge::showSnapshots();
    PlatformBridge::MultiplayerClient::connect(true, 3);
    EXPECT_TRUE(_host.calls().empty());
    // The default is false, so a true result can come only from a stored value.
    EXPECT_TRUE(vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant(false)).asBool());
}

TEST_F(PlatformBridgeCallsTest, ShowSnapshotsHandsOverTheHighestLevelAndTheWholeStoreFile) {
    vorn::Storage::write("max_level", engine::Variant(23));
    vorn::Storage::write("num_coins", engine::Variant(4711));
    // Read before the call, so the comparison would also fail if showSnapshots changed the store
    // before handing it over.
    const std::string fileText = vorn::Storage::readRaw();
    // Makes sure the text really holds the data just written; two empty texts would otherwise
    // compare as equal.
    ASSERT_NE(fileText.find("4711"), std::string::npos);

    PlatformBridge::showSnapshots();

    const std::vector<HostCall> expected = {{"showSnapshots", {"23", fileText}},
                                            SHOW_GAME_SERVICES_INDICATOR};
    EXPECT_EQ(_host.calls(), expected);
}

TEST_F(PlatformBridgeCallsTest, LocaleStringsComeFromTheLocaleTableOnAnyThread) {
    LOCALE["menu_ok"] = "OK!";
    std::string fromOtherThread;
    // The join comes before the result is read, so the two threads do not touch the string at the
    // same time.
    std::thread([&] { fromOtherThread = nativeGetLocaleString("menu_ok"); }).join();
    EXPECT_EQ(fromOtherThread, "OK!");
    // Starts the counter at zero, so a lookup that succeeds must leave it at 0 and the unknown key
    // after it must raise it to exactly 1.
    engine::MissingLookups::reset();
    EXPECT_EQ(PlatformBridge::getLocaleString("menu_ok"), "OK!");
    EXPECT_EQ(engine::MissingLookups::get(engine::MissingLookups::Kind::LOCALE_KEY), 0);
    // An unknown key comes back as its own text, not as an empty string.
    EXPECT_EQ(nativeGetLocaleString("no_such_key"), "no_such_key");
    EXPECT_EQ(engine::MissingLookups::get(engine::MissingLookups::Kind::LOCALE_KEY), 1)
        << "a missing text is counted";
    // The locale table is global and outlives the fixture, so the entry is removed for the tests
    // that follow.
    LOCALE.erase("menu_ok");
}

TEST_F(PlatformBridgeCallsTest, TrackerUserIdIsDrawnOnceBelowTwoToTheThirtyAndKeptInTheStore) {
    // From this seed the general generator's first four draws lie above 2^31 and are drawn again.
    engine::RandomHelper::seed(2024);

    // The first request has to come after the seeding. The id is made once per process, so an
    // earlier request would have fixed a different one.
    const std::string id = PlatformBridge::getTrackerUserId();

    // Tied to the seed and to the number of draws: an added or dropped draw before this one
    // changes the expected id.
    EXPECT_EQ(id, "404053261");
    // The limit is 1073741824, which the expected id stays well below.
    EXPECT_LT(std::stoul(id), 1ul << 30);
    EXPECT_EQ(_store.entriesOnDisk().at(PlatformBridge::TRACKER_USER_ID_KEY).asString(), id);
    EXPECT_EQ(PlatformBridge::getTrackerUserId(), id) << "made once per process";
}

}  // namespace
