// Wave sizes, rank splits, pathway spreading, guided openings, monster kinds and the lrand48 sequence.
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <tuple>

#include "BattleTestSupport.h"

namespace {

struct WaveSizeCase {
    int level;
    int monsters;
    int totalRank;
    int maxRank;
};

// Each row has to be reachable: the total rank lies between the number of monsters and that number
// times the highest rank. At level 2, three monsters with a sum of 6 and a maximum of 2 must all
// have rank 2; at level 4, a sum of 9 forces rank 3 on all three.
const WaveSizeCase WAVE_SIZES[] = {
    {1, 3, 3, 1},   {2, 3, 6, 2},   {3, 3, 8, 3},    {4, 3, 9, 3},   {5, 4, 10, 3},
    {8, 4, 13, 4},  {10, 5, 14, 4}, {20, 6, 18, 5},  {30, 7, 21, 5}, {50, 7, 24, 5},
    {60, 8, 25, 5}, {90, 9, 27, 5}, {100, 9, 28, 5},
};

}  // namespace

TEST(WaveSizes, MatchTheLevelTable) {
    for (const WaveSizeCase& c : WAVE_SIZES) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(BattleTestSeam::numMonstersPerWave(c.level), c.monsters);
        EXPECT_EQ(BattleTestSeam::totalRankPerWave(c.level), c.totalRank);
        EXPECT_EQ(Monster::getMaxRankForLevel(c.level), c.maxRank);
    }
    // Levels 7 and 19 are the last ones before a step: the highest rank rises to 4 at level 8 and
    // to 5 at level 20.
    EXPECT_EQ(Monster::getMaxRankForLevel(7), 3);
    EXPECT_EQ(Monster::getMaxRankForLevel(19), 4);
}

TEST(MonsterKinds, FirstOccurrencesAndLevelPairs) {
    EXPECT_EQ(Monster::getFirstOccuringForLevel(1), "leggie");
    EXPECT_EQ(Monster::getFirstOccuringForLevel(2), "pinkie");
    // A level without a new kind gives an empty string instead of the latest kind seen so far.
    EXPECT_EQ(Monster::getFirstOccuringForLevel(3), "");  // only the variant "pinkie#2" starts there
    EXPECT_EQ(Monster::getFirstOccuringForLevel(8), "bomb");
    EXPECT_EQ(Monster::getFirstOccuringForLevel(9), "");
    EXPECT_EQ(Monster::getFirstOccuringForLevel(55), "firebird");
    const std::vector<std::pair<std::string, int>> expected = {
        {"leggie", 1}, {"pinkie", 2},    {"bomb", 8},   {"splash", 12},  {"spike", 20},
        {"atom", 29},  {"sukkubus", 35}, {"water", 45}, {"firebird", 55}};
    EXPECT_EQ(Monster::getMonsterLevelPairs(), expected);
}

TEST(Rand48, KnownAnswersAfterSeeding) {
    // X(n+1) = 0x5DEECE66D X(n) + 11 mod 2^48, seeded with (seed << 16) | 0x330E; values are X >> 17.
    srand48(12345);
    EXPECT_EQ(lrand48(), 483889296);
    EXPECT_EQ(lrand48(), 1973930609);
    // Two values are already drawn, so this loop discards numbers 3 to 9 and the next check is on
    // the 10th. The second loop leads to the 1000th in the same way, which would expose an error
    // that builds up slowly.
    for (int i = 3; i < 10; ++i) {
        lrand48();
    }
    EXPECT_EQ(lrand48(), 416972020);
    for (int i = 11; i < 1000; ++i) {
        lrand48();
    }
    EXPECT_EQ(lrand48(), 986223023);
    srand48(0);
    // Seed 0 starts X at 0x330E = 13070. 13070 x 25214903917 + 11 leaves 48083817484545 after mod
    // 2^48, and shifting that right by 17 bits gives 366850414.
    EXPECT_EQ(lrand48(), 366850414);
}

class WaveGenerationTest : public BattleTest {};

TEST_F(WaveGenerationTest, EveryWaveHasTheLevelsSizeRanksAndSpreadPathways) {
    for (const WaveSizeCase& c : WAVE_SIZES) {
        SCOPED_TRACE(c.level);
        Battle battle(c.level, false);
        const auto& waves = BattleTestSeam::getWaves(battle);
        ASSERT_EQ(waves.size(), 10u);
        for (const auto& [key, monsters] : waves) {
            // Size and rank sum are exact for each wave, while the split into single ranks is
            // random and is held only between 1 and the level's maximum.
            ASSERT_EQ(static_cast<int>(monsters.size()), c.monsters);
            int rankSum = 0;
            int perPathway[4] = {0, 0, 0, 0};
            for (const Monster* monster : monsters) {
                rankSum += monster->getRank();
                EXPECT_GE(monster->getRank(), 1);
                EXPECT_LE(monster->getRank(), c.maxRank);
                EXPECT_FALSE(monster->hasStarted());
                EXPECT_EQ(monster->getWave(), key);
                perPathway[monster->getPathway()] += 1;
            }
            EXPECT_EQ(rankSum, c.totalRank);
            // As even as possible: no pathway has two more than another.
            const auto [low, high] = std::minmax_element(std::begin(perPathway), std::end(perPathway));
            // Nine monsters on four pathways must come out as 3, 2, 2 and 2; with three monsters
            // one pathway stays empty.
            EXPECT_LE(*high - *low, 1);
        }
    }
}

TEST_F(WaveGenerationTest, AStoredLevelBeyondAnyPlayedBuildsMonstersWithPositiveFigures) {
    // A store signed with a tool after its level was set to the largest int.
    store(Player::MAX_LEVEL_KEY, INT_MAX);
    // The player instance is dropped so that the next player() call builds a new one from the
    // changed store. The stored INT_MAX must come back limited to HIGHEST_LEVEL, since an
    // unlimited level could push the health and damage formulas out of the int range.
    Player::destroyInstance();
    const int level = player()->getMaxLevel();
    ASSERT_EQ(level, Player::HIGHEST_LEVEL);
    Battle battle(level, false);
    const Monster* boss = BattleTestSeam::addBoss(battle, 0);
    EXPECT_GT(boss->getBaseHealth(), 0);
    EXPECT_GT(boss->getDamage(), 0);
    for (const auto& [key, monsters] : BattleTestSeam::getWaves(battle)) {
        for (const Monster* monster : monsters) {
            EXPECT_GT(monster->getBaseHealth(), 0) << monster->getName();
            EXPECT_GT(monster->getDamage(), 0) << monster->getName();
        }
    }
}

TEST_F(WaveGenerationTest, MonsterIdsRunFromOneInGenerationOrder) {
    Battle battle(5, false);
    // Numbering goes on from wave to wave without restarting, in ascending order of the wave key.
    // Level 5 has 10 waves of 4 monsters, so the last id is 40. Id 0 is never given out and looks
    // up as null.
    int expected = 1;
    for (const auto& [key, monsters] : BattleTestSeam::getWaves(battle)) {
        for (const Monster* monster : monsters) {
            EXPECT_EQ(monster->getId(), expected);
            EXPECT_EQ(battle.getMonsterById(expected), monster);
            ++expected;
        }
    }
    EXPECT_EQ(battle.getLastMonsterId(), 40);
    EXPECT_EQ(battle.getMonsterById(0), nullptr);
}

TEST_F(WaveGenerationTest, LevelOneIsAllLeggiesWithScaledStats) {
    Battle battle(1, false);
    for (const auto& [key, monsters] : BattleTestSeam::getWaves(battle)) {
        std::set<int> pathways;
        for (const Monster* monster : monsters) {
            EXPECT_EQ(monster->getName(), "leggie");
            EXPECT_EQ(monster->getBaseHealth(), 2);
            EXPECT_EQ(monster->getDamage(), 3);
            EXPECT_GE(monster->getSpeed(), 0.04f);
            EXPECT_LT(monster->getSpeed(), 0.06f);
            EXPECT_GE(monster->getAttackOffset(), -0.05f);
            EXPECT_LT(monster->getAttackOffset(), 0.05f);
            // Wave 0 of this level has fixed starting positions, which the test of the guided
            // openings checks; the later waves draw theirs from 1.0 up to but not including 1.5.
            if (key > 0) {
                EXPECT_GE(monster->getPosition(), 1.0f);
                EXPECT_LT(monster->getPosition(), 1.5f);
            }
            pathways.insert(monster->getPathway());
        }
        // Three monsters on four pathways may not share one, so three different pathways are
        // expected.
        EXPECT_EQ(pathways.size(), 3u);
    }
}

TEST_F(WaveGenerationTest, FirstLevelOfAKindShowsEveryMonsterOfItsRankAsThatKind) {
    struct Case {
        int level;
        int rank;
        const char* name;
        int templateHealth;
    };
    // Level 3 has only the "pinkie#2" template at rank 3; level 8 debuts "bomb" at rank 4.
    for (const Case& c : {Case{2, 2, "pinkie", 15}, Case{3, 3, "pinkie", 18}, Case{8, 4, "bomb", 6}}) {
        SCOPED_TRACE(c.level);
        Battle battle(c.level, false);
        // Worked through, level 2 gives 15 x 1 x 0.25 = 3.75, rounded to 4; level 3 gives 18 x
        // 1.5^1.45 x 0.25 = 8.1, so 8; level 8 gives 6 x 4^1.45 x 0.25 = 11.2, so 11.
        const int health = static_cast<int>(lroundf(static_cast<float>(c.templateHealth) *
                                                    powf(static_cast<float>(c.level) * 0.5f, 1.45f) * 0.25f));
        int seen = 0;
        for (const auto& [key, monsters] : BattleTestSeam::getWaves(battle)) {
            for (const Monster* monster : monsters) {
                if (monster->getRank() == c.rank) {
                    EXPECT_EQ(monster->getName(), c.name);
                    EXPECT_EQ(monster->getBaseHealth(), health);
                    ++seen;
                }
            }
        }
        // Without this check the case would pass even if no monster had the rank in question.
        EXPECT_GT(seen, 0);
    }
}

TEST_F(WaveGenerationTest, GuidedOpeningsOfLevelsOneAndTwo) {
    {
        Battle battle(1, false);
        // Level 1 opens with a single monster on nature's pathway at the edge of the field, and
        // the others follow 0.25 behind. Level 2 opens with two side by side and the third behind
        // them. Moving a monster to a fixed pathway must also change its target element.
        const auto& wave = BattleTestSeam::getWaves(battle).at(0);
        EXPECT_FLOAT_EQ(wave[0]->getPosition(), 1.0f);
        EXPECT_EQ(wave[0]->getPathway(), 1);
        EXPECT_EQ(wave[0]->getTargetElement(), battle.getElement("nature"));
        for (size_t i = 1; i < wave.size(); ++i) {
            EXPECT_FLOAT_EQ(wave[i]->getPosition(), 1.25f);
        }
    }
    {
        Battle battle(2, false);
        const auto& wave = BattleTestSeam::getWaves(battle).at(0);
        EXPECT_EQ(wave[0]->getPathway(), 2);
        EXPECT_EQ(wave[0]->getTargetElement(), battle.getElement("fire"));
        EXPECT_EQ(wave[1]->getPathway(), 3);
        EXPECT_EQ(wave[1]->getTargetElement(), battle.getElement("stone"));
        EXPECT_FLOAT_EQ(wave[0]->getPosition(), 1.0f);
        EXPECT_FLOAT_EQ(wave[1]->getPosition(), 1.0f);
        EXPECT_FLOAT_EQ(wave[2]->getPosition(), 1.25f);
    }
    {
        // From level 3 on, wave 0 is random like every other wave.
        Battle battle(3, false);
        for (const Monster* monster : BattleTestSeam::getWaves(battle).at(0)) {
            // The index of the target element equals the pathway, whether the pathway was drawn or
            // fixed.
            EXPECT_EQ(monster->getTargetElement()->getIndex(), monster->getPathway());
        }
    }
}

TEST_F(WaveGenerationTest, SameShared48SeedBuildsTheSameBattle) {
    // The waves are flattened into tuples and compared without tolerance, floats included. Both
    // battles must therefore take the same random draws in the same order; an extra draw in one of
    // them would shift all later values.
    auto describe = [](const Battle& battle) {
        std::vector<std::tuple<std::string, int, int, float, float, float>> all;
        for (const auto& [key, monsters] : BattleTestSeam::getWaves(battle)) {
            for (const Monster* m : monsters) {
                all.emplace_back(m->getName(), m->getRank(), m->getPathway(), m->getSpeed(), m->getPosition(),
                                 m->getAttackOffset());
            }
        }
        return all;
    };
    srand48(777);
    const Battle first(40, false);
    srand48(777);
    const Battle second(40, false);
    EXPECT_EQ(describe(first), describe(second));
    srand48(778);
    const Battle third(40, false);
    EXPECT_NE(describe(first), describe(third));
}

TEST_F(WaveGenerationTest, MultiplayerBattlesFromOneSeedGenerateIdenticalWavesStepByStep) {
    // Seed and flag are static and have to be set before the battles are built, because the
    // constructor already generates the first two waves from them. The second constructor argument
    // marks the synced copy, which must build the same waves as the local battle.
    Battle::setMultiplayerRandomSeed(12345);
    Battle::setMultiplayerInitiated(true);
    Battle local(7, false);
    lrand48();  // draws between the generation steps must not matter
    Battle mirror(7, true);
    auto describe = [](const Battle& battle, int wave) {
        std::vector<std::tuple<std::string, int, int, float, float, float>> all;
        for (const Monster* m : BattleTestSeam::getWaves(battle).at(wave)) {
            all.emplace_back(m->getName(), m->getRank(), m->getPathway(), m->getSpeed(), m->getPosition(),
                             m->getAttackOffset());
        }
        return all;
    };
    EXPECT_TRUE(local.isMultiplayer());
    EXPECT_FALSE(local.isMultiplayerSynced());
    EXPECT_TRUE(mirror.isMultiplayerSynced());
    EXPECT_EQ(BattleTestSeam::getWaves(local).size(), 2u);
    EXPECT_EQ(describe(local, 0), describe(mirror, 0));
    EXPECT_EQ(describe(local, 1), describe(mirror, 1));

    local.start();
    mirror.start();
    // 721 ticks of 1/60 s run just past 12 s, long enough to reach wave 2. The extra draw between
    // the two ticks disturbs the shared generator, so the later waves match only if each
    // generation step starts from its own seed.
    for (int i = 0; i < 12 * 60 + 1; ++i) {
        local.tick(1.0f / 60.0f);
        local.readEventFlag();
        lrand48();
        mirror.tick(1.0f / 60.0f);
        mirror.readEventFlag();
    }
    ASSERT_GE(local.getCurrentWave(), 2);
    ASSERT_GE(mirror.getCurrentWave(), 2);
    // In multiplayer the level climbs with the waves: 7 + 2 = 9 at wave 2. That wave has the size
    // for level 9, not for the starting level.
    EXPECT_EQ(local.getLevel(), 9);
    EXPECT_EQ(mirror.getLevel(), 9);
    EXPECT_EQ(describe(local, 2), describe(mirror, 2));
    EXPECT_EQ(describe(local, 3), describe(mirror, 3));
    EXPECT_EQ(BattleTestSeam::getWaves(local).at(2).size(),
              static_cast<size_t>(BattleTestSeam::numMonstersPerWave(9)));
}

TEST_F(WaveGenerationTest, MultiplayerWaveGenerationReseedsTheSharedGeneratorFromTheClock) {
    Battle::setMultiplayerRandomSeed(12345);
    Battle::setMultiplayerInitiated(true);
    for (const long now : {1767225600L, 1767225601L}) {
        // The clock is replaced by a fixed value, so the state left in the generator can be
        // predicted. If the constructor ends by seeding from the clock, the next draw equals the
        // first draw after srand48(now). Two clock values one second apart show that the result
        // follows the clock and not the multiplayer seed, which is the same in both rounds.
        Battle::setReseedClock([now] { return now; });
        const Battle battle(7, false);
        const long next = lrand48();
        srand48(now);
        EXPECT_EQ(next, lrand48()) << "clock at " << now;
    }
}

TEST_F(WaveGenerationTest, MultiplayerPruningDropsOnlyWavesThatAreFullyDestroyed) {
    Battle::setMultiplayerRandomSeed(99);
    Battle::setMultiplayerInitiated(true);
    Battle battle(1, false);
    battle.start();
    // Wave 0 fully destroyed, wave 1 with one survivor.
    for (Monster* monster : BattleTestSeam::getWaves(battle).at(0)) {
        monster->_reduceHealth(monster->getHealth());
    }
    Monster* survivor = BattleTestSeam::getWaves(battle).at(1).front();
    for (Monster* monster : BattleTestSeam::getWaves(battle).at(1)) {
        if (monster != survivor) {
            monster->_reduceHealth(monster->getHealth());
        }
    }
    // The id is copied now because wave 0 is dropped during the loop below. Pointers into that
    // wave must not be used after it; a lookup by id gives null.
    const int prunedId = BattleTestSeam::getWaves(battle).at(0).front()->getId();
    // Ticking until wave 2 lets the battle discard old waves. Wave 0 goes as a whole, while one
    // living monster keeps wave 1, and the pointer to the survivor remains valid.
    while (battle.getCurrentWave() < 2) {
        battle.tick(0.1f);
        battle.readEventFlag();
    }
    EXPECT_EQ(BattleTestSeam::getWaves(battle).count(0), 0u);
    EXPECT_EQ(BattleTestSeam::getWaves(battle).count(1), 1u);
    EXPECT_EQ(battle.getMonsterById(prunedId), nullptr);
    EXPECT_EQ(battle.getMonsterById(survivor->getId()), survivor);
}
