// Local game services: login state, scores, achievements and saved games in the real writable directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "HostFixture.h"
#include "engine/base/FileUtils.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformBridge.h"
#include "support/ManualMainThreadQueue.h"
#include "vorn/storage/Storage.h"

namespace {

// The tests here drive the desktop host's local game services as the game would, and judge them by
// the events sent, the dialogs shown and the files left in the temporary directory. Hosts made
// without a recorder of their own all report to the fixture's _events, so a test can stand a
// second host in for the next start and read both histories from one list, clearing it where only
// later events count. What the second host knows beyond its own calls comes from disk. The
// snapshot tests go one step further: they take the recorded "loadedSnapshot" event and hand it to
// the native entry point themselves, because the recorder only stores events.
class GameServicesTest : public HostFixture {
protected:
    std::vector<std::string> loginStates() const {
        std::vector<std::string> states;
        for (const SentEvent& event : _events.named("receivedGameServicesLoginState"))
            states.push_back(event.a1);
        return states;
    }
};

TEST_F(GameServicesTest, LoginStateIsAnsweredAndKeptForTheNextStart) {
    _host->requestGameServicesLoginState();
    _host->loginToGameServices();
    _host->requestGameServicesLoginState();
    // One state for each of the three calls: the request before login, the login itself, and the
    // request after it. Creating a host sends none.
    EXPECT_EQ(loginStates(), (std::vector<std::string>{"signedOut", "success", "success"}));

    _events.clear();
    auto next = makeHost({});  // the next start reads the file
    next->requestGameServicesLoginState();
    next->logoutOfGameServices();
    // A third host checks that the logout was kept as well; the event outlives this temporary host
    // because _events holds it.
    makeHost({})->requestGameServicesLoginState();
    EXPECT_EQ(loginStates(), (std::vector<std::string>{"success", "signedOut", "signedOut"}));
}

// The panel says who is signed in: on this computer that is the player's name, sent with every
// "success" and never with a signed-out state.
TEST_F(GameServicesTest, LoginStateNamesThePlayerWhileSignedIn) {
    HostOptions options;
    options.playerName = "Ann";
    auto host = makeHost(options);
    host->requestGameServicesLoginState();
    host->loginToGameServices();
    host->logoutOfGameServices();
    std::vector<std::pair<std::string, std::string>> sent;
    for (const SentEvent& event : _events.named("receivedGameServicesLoginState"))
        sent.emplace_back(event.a1, event.a2);
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"signedOut", ""}, {"success", "Ann"}, {"signedOut", ""}}));
}

TEST_F(GameServicesTest, ScoresAndAchievementsKeepTheirBestValues) {
    _host->loginToGameServices();
    _events.clear();
    // The best score comes in the middle, so keeping the first (12) or the last (25) would fail;
    // "all" likewise gets 3 and then a lower 2.
    for (int score : {12, 40, 25}) _host->uploadScore(score);
    _host->uploadAchievement("all", 3);
    _host->uploadAchievement("all", 2);
    _host->uploadAchievement("leggie", 1);
    _host->shutdown();  // the game's exit
    auto next = makeHost({});
    EXPECT_EQ(next->getGameServices().getBestScore(), 40);
    EXPECT_EQ(next->getGameServices().getAchievements(),
              (std::map<std::string, int>{{"all", 3}, {"leggie", 1}}));

    next->showAchievements();
    // Each achievement is a row of name, tab and value ended by a newline, in the sorted order of
    // the map.
    EXPECT_EQ(_events.named("receivedAccountAchievements"),
              (std::vector<SentEvent>{{"receivedAccountAchievements", "all\t3\nleggie\t1\n", "", ""}}));
    _host->showLeaderboard();
    // The game draws the board from the rows; the state that follows ends the game's wait.
    const auto boards = _events.named("receivedLeaderboard");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0], (SentEvent{"receivedLeaderboard", "1\tPlayer\t40\n", "1", ""}));
    // The clear after the login dropped its own "success", so these two states come from later
    // calls.
    EXPECT_EQ(loginStates(), (std::vector<std::string>{"success", "success"}));
}

TEST_F(GameServicesTest, ReportsAreWrittenAtMostOncePerSecondAtSceneChangesAndAtExit) {
    double now = 100.0;
    // The clock reads the test's variable by reference, so adding to now moves the host's time
    // without any sleeping.
    _host->getGameServices().setClock([&now] { return now; });
    // Reads through a new object, so the result is what is on disk and not what the host still
    // holds in memory. An achievement that was never written reads as 0.
    const auto saved = [] {
        LocalGameServices fresh;  // what the next start would read
        return std::make_pair(fresh.getBestScore(), fresh.getAchievements()["all"]);
    };
    director()->runWithScene(engine::Scene::create());
    frames(1);

    // Signed out, nothing is recorded at all.
    _host->uploadScore(10);
    _host->uploadAchievement("all", 1);
    frames(2);
    // Exit writes whatever is waiting, so zeros after it show that the signed-out reports were
    // dropped and not merely delayed.
    _host->shutdown();
    EXPECT_EQ(_host->getGameServices().getBestScore(), 0);
    EXPECT_EQ(saved(), std::make_pair(0, 0));

    _host = makeHost({});
    // The clock belongs to one host's services, so the new host needs it set again.
    _host->getGameServices().setClock([&now] { return now; });
    _host->loginToGameServices();
    // The clock runs 101.0, 101.4, 101.9, 102.1, 102.2. The write at 101.0 holds back scores 2 and
    // 3, 0.4 and 0.9 seconds later; at 102.1 the gap is 1.1 seconds and score 4 goes out; score 5
    // follows after only 0.1 because the scene changes.
    const struct {
        const char* name;
        double seconds;  // clock advance before the report
        bool sceneChange;
        int scoreOnDisk;
    } steps[] = {
        {"a second after signing in it goes out at once", 1.0, false, 1},
        {"within the second it waits", 0.4, false, 1},
        {"still within it", 0.5, false, 1},
        {"a second after the last write", 0.2, false, 4},
        {"a scene change does not wait", 0.1, true, 5},
    };
    int score = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        now += step.seconds;
        // Scores count up with the steps, so the number on disk tells which step's report was
        // written last.
        _host->uploadScore(++score);
        if (step.sceneChange) director()->replaceScene(engine::Scene::create());
        frames(2);
        EXPECT_EQ(saved().first, step.scoreOnDisk);
    }
    now += 0.1;
    _host->uploadScore(6);
    _host->uploadAchievement("all", 2);
    frames(1);
    // Only 0.1 seconds after the last write and with no scene change, both reports are still in
    // memory alone.
    EXPECT_EQ(saved(), std::make_pair(5, 0));
    _host->shutdown();
    EXPECT_EQ(saved(), std::make_pair(6, 2)) << "exit writes what is left";
}

TEST_F(GameServicesTest, SnapshotRoundTripRestoresTheStoreThroughTheBridge) {
    // Work meant for the main thread waits here until runPending(), so the test decides when the
    // loaded text reaches the store.
    ManualMainThreadQueue queue;
    vorn::Storage::write("max_level", 7);
    const std::string saved = vorn::Storage::readRaw();
    _host->showSnapshots(7, saved);
    ASSERT_EQ(_host->getDialogs().current()->buttons.size(), 2u) << "nothing to load yet";
    tapButton(0);  // Save
    EXPECT_TRUE(std::filesystem::exists(_store.directory() / LocalGameServices::SNAPSHOT_FILE));

    // Moves the store on from the saved state, so a 7 at the end can only come from the load.
    vorn::Storage::write("max_level", 9);
    // The next start offers the saved game; loading it sends its text to the game.
    _host = makeHost({}, nullptr);
    _host->showSnapshots(9, vorn::Storage::readRaw());
    // With a saved game on disk the dialog gains a button, and Load takes index 1.
    ASSERT_EQ(_host->getDialogs().current()->buttons.size(), 3u);
    // Only the start of the text is compared; what follows the bracket is left open.
    EXPECT_EQ(_host->getDialogs().current()->text.rfind("Level 7  (", 0), 0u)
        << _host->getDialogs().current()->text;
    tapButton(1);  // Load
    const std::vector<SentEvent> loaded = _events.named("loadedSnapshot");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].a1, saved);

    nativeReceiveEvent(loaded[0].name, loaded[0].a1, "", "");
    queue.runPending();
    EXPECT_EQ(vorn::Storage::read("max_level", 0).asInt(), 7);
    EXPECT_FALSE(vorn::Storage::isCorrupted());
}

TEST_F(GameServicesTest, EditedSavedGameFileIsRefusedAndTheStoreKept) {
    ManualMainThreadQueue queue;
    // The bridge needs this host to show its refusal, which is looked for in the host's dialogs at
    // the end.
    PlatformBridge::setHost(_host.get());
    LOCALE[PlatformBridge::SNAPSHOT_REFUSED_MESSAGE_KEY] = "Damaged saved game";
    vorn::Storage::write("max_level", 7);
    _host->showSnapshots(7, vorn::Storage::readRaw());
    tapButton(0);  // Save
    vorn::Storage::write("max_level", 9);
    const std::string current = vorn::Storage::readRaw();

    // Someone raises the saved level in the file by hand.
    const std::string file = (_store.directory() / LocalGameServices::SNAPSHOT_FILE).string();
    engine::VariantMap snapshot = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    std::string store = snapshot.at("store").asString();
    // The 11 characters of "<integer>7<" become "<integer>70<" and the rest of the text stays as
    // it was. If the pattern were absent, replace() would throw, so the test cannot pass on an
    // unedited file.
    store.replace(store.find("<integer>7<"), 11, "<integer>70<");
    snapshot["store"] = store;
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(snapshot, file));

    _host->showSnapshots(9, current);
    tapButton(1);  // Load
    const std::vector<SentEvent> loaded = _events.named("loadedSnapshot");
    // The host still passes the edited text on; the refusal comes when the game receives the
    // event.
    ASSERT_EQ(loaded.size(), 1u);
    nativeReceiveEvent(loaded[0].name, loaded[0].a1, "", "");
    queue.runPending();
    PlatformBridge::setHost(nullptr);

    // The raw text is compared as a whole, so a partly applied load would show too.
    EXPECT_EQ(vorn::Storage::readRaw(), current);
    EXPECT_EQ(vorn::Storage::read("max_level", 0).asInt(), 9);
    ASSERT_NE(_host->getDialogs().current(), nullptr);
    EXPECT_EQ(_host->getDialogs().current()->text, "Damaged saved game");
    _store.reopen();
    EXPECT_FALSE(vorn::Storage::isCorrupted());
}

TEST_F(GameServicesTest, CancelledSnapshotsChangeNothing) {
    _host->showSnapshots(3, "store text");
    key(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(std::filesystem::exists(_store.directory() / LocalGameServices::SNAPSHOT_FILE));
    EXPECT_TRUE(_events.named("loadedSnapshot").empty());
    // Cancelling still answers the game with one login state, though nothing is saved or loaded.
    EXPECT_EQ(loginStates(), (std::vector<std::string>{"signedOut"}));
}

}  // namespace
