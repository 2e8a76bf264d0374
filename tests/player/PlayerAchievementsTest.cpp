// Tests of the kill counters: tiers, gems paid exactly once, start-up without rewards and the uploads.
#include <gtest/gtest.h>

#include "player/AchievementData.h"
#include "player/Player.h"
#include "player/PlayerFixture.h"

namespace {

// Drives the kill counters through the profile and checks what they pay, store and upload. A test
// first writes counters to the store with storeSteps and then calls player(), in that order,
// because the profile reads the store when it is created. It then raises or sets a counter and
// compares the returned gems, the profile's getters, the store file and the recorded host calls.
// The counter "all" is not stored by the tests: it is the sum over the kinds, so one kill can
// reach a tier of its kind and a combined tier together.
class PlayerAchievementsTest : public PlayerFixture {
protected:
    // Counters as an earlier run left them in the store.
    static void storeSteps(const std::map<std::string, int>& steps) {
        for (const auto& [kind, step] : steps)
            vorn::Storage::write("achievements_" + kind, engine::Variant(step));
    }

    std::vector<HostCall> uploads() const { return _host.callsOf("uploadAchievement"); }
};

HostCall upload(const std::string& id, int value) {
    return {"uploadAchievement", {id, std::to_string(value)}};
}

TEST_F(PlayerAchievementsTest, AFreshProfileHasEveryKindLockedAndUploadsNothing) {
    Player& profile = player();
    for (const auto& kind : AchievementData::MONSTER_KINDS)
        EXPECT_EQ(profile.getAchievementStep(kind), -1) << kind;
    // A kind starts at -1, meaning locked, and 0 means unlocked without kills. The combined
    // counter has no locked state and starts at 0.
    EXPECT_EQ(profile.getAchievementStep("all"), 0);
    EXPECT_EQ(profile.getNumReachedAchievements(), 0);
    // The map has an entry for each kind, reached or not, plus one for "all". That is why other
    // tests can use at() on kinds without a tier.
    EXPECT_EQ(profile.getReachedAchievements().size(), AchievementData::MONSTER_KINDS.size() + 1);
    profile.syncOnlineAchievements();
    EXPECT_TRUE(_host.calls().empty());
    // An unknown kind throws instead of quietly creating a new counter.
    EXPECT_THROW(profile.getAchievementStep("dragon"), std::out_of_range);
    EXPECT_THROW(profile.incrementAchievementStep("dragon"), std::out_of_range);
}

TEST_F(PlayerAchievementsTest, UnlockingALockedKindStoresStepZeroWithoutUploads) {
    // The first kill of a kind only unlocks it; the battle unlocks a kind it shows for the first time.
    const struct {
        const char* kind;
        // Lambdas without captures convert to plain function pointers, so both ways of unlocking
        // fit one table.
        int (*unlock)(Player&, const std::string&);
    } ways[] = {
        {"water", [](Player& p, const std::string& kind) { return p.incrementAchievementStep(kind); }},
        {"sukkubus", [](Player& p, const std::string& kind) { return p.setAchievementStep(kind, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.kind);
        // Both passes share one profile. The second still starts from a locked kind because it
        // uses a different one.
        Player& profile = player();
        EXPECT_EQ(way.unlock(profile, way.kind), 0);
        EXPECT_EQ(profile.getAchievementStep(way.kind), 0);
        EXPECT_EQ(_store.entriesOnDisk().at(std::string("achievements_") + way.kind).asInt(), 0);
    }
    EXPECT_TRUE(uploads().empty());
}

TEST_F(PlayerAchievementsTest, ReachingATierPaysItsGemsExactlyOnce) {
    // One kill short of the first tier at 200. The next kill reaches it and pays 5 gems, and the
    // one after, 201, pays nothing.
    storeSteps({{"leggie", 199}});
    Player& profile = player();
    EXPECT_EQ(profile.getReachedAchievements().at("leggie"), 0);

    EXPECT_EQ(profile.incrementAchievementStep("leggie"), 5);
    EXPECT_EQ(profile.getAchievementStep("leggie"), 200);
    EXPECT_EQ(profile.getReachedAchievements().at("leggie"), 1);
    EXPECT_EQ(profile.getNumGems(), 5);
    EXPECT_EQ(_store.entriesOnDisk().at("num_gems").asInt(), 5);

    EXPECT_EQ(profile.incrementAchievementStep("leggie"), 0);
    EXPECT_EQ(profile.getNumGems(), 5);
    EXPECT_EQ(profile.getAchievementStep("leggie"), 201);
    EXPECT_EQ(_store.entriesOnDisk().at("achievements_leggie").asInt(), 201);

    // Kind tiers 2 and 3 (10 + 20) and combined tiers 1 and 2 (5 + 10) at once; nothing again for tier 1.
    EXPECT_EQ(profile.setAchievementStep("leggie", 5000), 45);
    EXPECT_EQ(profile.getNumGems(), 50);
    EXPECT_EQ(profile.getReachedAchievements().at("leggie"), 3);
    EXPECT_EQ(profile.getReachedAchievements().at("all"), 2);
    EXPECT_EQ(profile.getNumReachedAchievements(), 5);
}

TEST_F(PlayerAchievementsTest, FiveHundredKillsOverAllKindsReachTheFirstCombinedTier) {
    storeSteps(
        {{"leggie", 100}, {"pinkie", 100}, {"bomb", 100}, {"splash", 100}, {"spike", 99}, {"atom", -1}});
    Player& profile = player();
    EXPECT_EQ(profile.getAchievementStep("all"), 499);
    EXPECT_EQ(profile.getNumReachedAchievements(), 0);

    // Spike goes from 99 to 100, far from its own first tier, so the 5 gems come from the combined
    // counter alone.
    EXPECT_EQ(profile.incrementAchievementStep("spike"), 5);
    EXPECT_EQ(profile.getAchievementStep("all"), 500);
    EXPECT_EQ(profile.getReachedAchievements().at("all"), 1);
    EXPECT_EQ(profile.getNumReachedAchievements(), 1);
    EXPECT_EQ(profile.getNumGems(), 5);
}

TEST_F(PlayerAchievementsTest, StartUpShowsReachedTiersWithoutPayingAgain) {
    // The tiers follow from the counters: 1000 reaches two tiers of leggie, 100 none of pinkie,
    // and the sum of 1100 one combined tier, three in all. The 12 gems must stay 12, or each start
    // would pay again.
    storeSteps({{"leggie", 1000}, {"pinkie", 100}});
    vorn::Storage::write("num_gems", engine::Variant(12));
    Player& profile = player();
    EXPECT_EQ(profile.getReachedAchievements().at("leggie"), 2);
    EXPECT_EQ(profile.getReachedAchievements().at("pinkie"), 0);
    EXPECT_EQ(profile.getReachedAchievements().at("all"), 1);
    EXPECT_EQ(profile.getNumReachedAchievements(), 3);
    EXPECT_EQ(profile.getNumGems(), 12);

    // The next kill pays only what is new: nothing here.
    EXPECT_EQ(profile.incrementAchievementStep("pinkie"), 0);
    EXPECT_EQ(profile.getNumGems(), 12);
}

TEST_F(PlayerAchievementsTest, AKillUploadsTheKindsAndTheCombinedAchievements) {
    // The kill makes 5 for leggie and 5 + 10 = 15 combined. Firebird did not change and is not
    // uploaded. The kind's four entries come before the combined four, and first_kill is sent in
    // both groups with the value 1, not the count.
    storeSteps({{"leggie", 4}, {"firebird", 10}});
    player().incrementAchievementStep("leggie");
    const std::vector<HostCall> expected = {
        upload("first_kill", 1),        upload("200_leggie_kills", 5), upload("1000_leggie_kills", 5),
        upload("5000_leggie_kills", 5), upload("first_kill", 1),       upload("500_kills", 15),
        upload("2000_kills", 15),       upload("10000_kills", 15),
    };
    EXPECT_EQ(uploads(), expected);
}

TEST_F(PlayerAchievementsTest, SyncUploadsTheCombinedCounterThenEveryKindWithKills) {
    // The combined value is 7 + 0 + 2 = 9 and goes first here, unlike after a kill. Pinkie is
    // unlocked but has no kills, so it is left out.
    storeSteps({{"leggie", 7}, {"pinkie", 0}, {"water", 2}});
    player().syncOnlineAchievements();
    const std::vector<HostCall> expected = {
        upload("first_kill", 1),        upload("500_kills", 9),         upload("2000_kills", 9),
        upload("10000_kills", 9),       upload("first_kill", 1),        upload("200_leggie_kills", 7),
        upload("1000_leggie_kills", 7), upload("5000_leggie_kills", 7), upload("first_kill", 1),
        upload("200_water_kills", 2),   upload("1000_water_kills", 2),  upload("5000_water_kills", 2),
    };
    EXPECT_EQ(uploads(), expected);
}

}  // namespace
