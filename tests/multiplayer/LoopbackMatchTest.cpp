// Whole bot-against-bot matches over the loopback link: the mirrors keep up, the loser tells the winner.
#include <gtest/gtest.h>

#include "MultiplayerTestSupport.h"
#include "battle/BattleChecksum.h"
#include "multiplayer/LoopbackMatch.h"

namespace {

// One row of the table at the end: the link's conditions for a match, and whether the defence is
// upgraded first. The label becomes the last part of the test's name.
struct MatchCase {
    const char* label;
    double loss;
    double duplicate;
    int reorder;
    // Upgraded elements and towers hold out into the levels of the "atom", which transforms.
    bool strongDefence;
};

// WithParamInterface adds just the parameter, as MultiplayerTest already brings the testing::Test
// base that TestWithParam would add a second time.
class LoopbackMatchTest : public MultiplayerTest, public testing::WithParamInterface<MatchCase> {};

}  // namespace

TEST_P(LoopbackMatchTest, MirrorsMatchAfterEveryDeliveredPackageAndTheLoserTellsTheWinner) {
    const MatchCase& match = GetParam();
    if (match.strongDefence) {
        for (const char* suffix : {"_damage", "_health", "_tiles_damage"}) {
            storeForAllElements(suffix, 200);
        }
        store("tower_blue_damage", 200);
        store("tower_violet_damage", 200);
    }
    LoopbackMatchOptions options;
    options.conditions.loss = match.loss;
    options.conditions.duplicate = match.duplicate;
    options.conditions.reorder = match.reorder;
    options.conditions.jitter = 0.1f;
    // Both seeds are fixed, so the cases differ in their link conditions and defence and not by
    // chance.
    options.conditions.seed = 7;
    options.srand48Seed = 11;
    // The side that fires and casts outlasts the one that leaves the defence to its towers.
    bool sawTransformedAtom = false;
    // Plays as spellBot does, then looks through the monsters. The |= keeps a sighting once made,
    // because the transformed monster may be gone by the end of the match. The flag is captured by
    // reference and is declared before the game, so it outlives it.
    const auto strongBot = [&sawTransformedAtom](Battle& battle) {
        spellBot(battle);
        battle.doForAllMonsters([&](Monster* monster) { sawTransformedAtom |= monster->isTransformed(); },
                                true, false);
    };
    // Peer 0 gets the bot and peer 1 none, which settles who wins and lets the checks below name a
    // strong and a weak side.
    LoopbackMatch game(options, {strongBot, nullptr});
    ASSERT_TRUE(game.play());

    const LoopbackMatchPeer& strong = game.getPeer(0);
    const LoopbackMatchPeer& weak = game.getPeer(1);
    EXPECT_EQ(strong.seed, weak.seed);
    for (const LoopbackMatchPeer* peer : {&strong, &weak}) {
        // Without a minimum of comparisons, zero mismatches would also hold for a match in which
        // nothing was compared.
        EXPECT_GT(peer->checks, 20);
        EXPECT_EQ(peer->mismatches, 0) << (peer->firstMismatch.empty() ? "" : peer->firstMismatch.front());
        EXPECT_EQ(peer->missingMonsters, 0);
    }
    EXPECT_EQ(weak.outcome, BattleOutcome::Lost);
    // One report from the loser and none from the winner, even on a link that loses or duplicates
    // packages.
    EXPECT_EQ(weak.battleLostSent, 1);
    EXPECT_EQ(strong.outcome, BattleOutcome::Won);
    EXPECT_EQ(strong.battleLostSent, 0);
    EXPECT_GE(strong.earnedGems, 2);
    // The comparisons covered real play: kills on both sides reached the mirrors.
    EXPECT_GT(game.getOwnBattle(0)->getNumDestroyedMonsters(), 0);
    EXPECT_GT(game.getOwnBattle(1)->getNumDestroyedMonsters(), 0);
    EXPECT_EQ(player()->getNumWonMultiplayerBattles(), 1);
    // The other cases need not get as far as a transformed monster, so nothing is asked of them
    // here.
    if (match.strongDefence) {
        EXPECT_TRUE(sawTransformedAtom);
    }
}

// GoogleTest builds the test names from these labels, so they have to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Conditions, LoopbackMatchTest,
                         testing::Values(MatchCase{"Reliable", 0.0, 0.0, 0, false},
                                         MatchCase{"LossyUpdates", 0.3, 0.0, 0, false},
                                         MatchCase{"LossyDuplicatedReordered", 0.2, 0.2, 3, false},
                                         MatchCase{"LossyIntoTheAtomLevels", 0.3, 0.1, 2, true}),
                         [](const testing::TestParamInfo<MatchCase>& info) { return info.param.label; });

TEST_F(MultiplayerTest, TheSeedAloneDecidesTheMatchWhateverTheWallClockSays) {
    // The game's clock as two runs a second apart would read it.
    const auto play = [](long wallClock) {
        // Captures the value by copy: the clock stays installed after play() returns and is called
        // again at the end of the test.
        Battle::setReseedClock([wallClock] { return wallClock; });
        LoopbackMatchOptions options;
        options.conditions.loss = 0.3;
        options.srand48Seed = 23;
        LoopbackMatch game(options, {spellBot, spellBot});
        EXPECT_TRUE(game.play());
        std::vector<uint64_t> ends;
        for (int peer = 0; peer < 2; ++peer) {
            ends.push_back(BattleChecksum::compute(*game.getOwnBattle(peer)));
            // Whole thousandths, so that the end times can sit in one vector with the checksums
            // and be compared exactly. Each run yields four numbers, two for each peer.
            ends.push_back(static_cast<uint64_t>(game.getPeer(peer).endTime * 1000.0f));
        }
        return ends;
    };
    const std::vector<uint64_t> first = play(1767225600L);
    EXPECT_EQ(play(1767225601L), first);
    // Asserted, since calling an empty std::function on the next line would throw.
    ASSERT_TRUE(Battle::getReseedClock());
    EXPECT_EQ(Battle::getReseedClock()(), 1767225601L) << "the game's clock is back after the match";
}

TEST_F(MultiplayerTest, MirrorSnapshotsShowEveryDifferenceThatMatters) {
    auto [own, mirror] = buildPair(5150);
    own->start();
    mirror->start();
    EXPECT_TRUE(
        BattleMirrorSnapshot::compare(BattleMirrorSnapshot::take(*own), BattleMirrorSnapshot::take(*mirror))
            .empty());
    // Positions are the mirror's own business.
    BattleTestSeam::setPosition(mirror->getMonstersOfCurrentWave().front(), 0.3f);
    EXPECT_TRUE(
        BattleMirrorSnapshot::compare(BattleMirrorSnapshot::take(*own), BattleMirrorSnapshot::take(*mirror))
            .empty());

    // From here on just the own battle is changed, so each change has to show up as a difference
    // from the mirror.
    Monster* hit = own->getMonstersOfCurrentWave().back();
    BattleTestSeam::setHealth(hit, 0, hit->getBaseHealth());
    BattleTestSeam::setElementHealth(own->getElement("stone"), 12);
    const auto differences =
        BattleMirrorSnapshot::compare(BattleMirrorSnapshot::take(*own), BattleMirrorSnapshot::take(*mirror));
    // Two changes, two lines: the monster moved in the mirror earlier adds none.
    ASSERT_EQ(differences.size(), 2u);
    // rfind with position 0 tests for a prefix, which leaves the rest of the line's wording open.
    EXPECT_EQ(differences[0].rfind("monster " + std::to_string(hit->getId()), 0), 0u);
    EXPECT_EQ(differences[1],
              "element 3: health 12 vs " + std::to_string(mirror->getElement("stone")->getHealth()));
    // Health set through the seam does not count as a kill. The count goes from 0 to 1 once
    // _reduceHealth has run, even when called with 0.
    EXPECT_EQ(BattleMirrorSnapshot::take(*own).countKills(own->getLastMonsterId()), 0);
    hit->_reduceHealth(0);
    EXPECT_EQ(BattleMirrorSnapshot::take(*own).countKills(own->getLastMonsterId()), 1);
}
