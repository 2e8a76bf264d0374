// The mirror battle: identical waves from the shared seed and the replay of the peer's packages.
#include <gtest/gtest.h>

#include <tuple>

#include "MultiplayerTestSupport.h"
#include "multiplayer/BattleMirrorSnapshot.h"

using Package = BattleMultiplayerUpdatePackage;

namespace {

using MonsterRecord = std::tuple<int, std::string, int, int, int, float, float, float, int, int>;

std::vector<MonsterRecord> describeWave(const Battle& battle, int wave) {
    std::vector<MonsterRecord> records;
    for (const Monster* m : battle.getWaves().at(wave)) {
        records.emplace_back(m->getId(), m->getName(), m->getRank(), m->getLevel(), m->getPathway(),
                             m->getSpeed(), m->getPosition(), m->getAttackOffset(), m->getBaseHealth(),
                             m->getDamage());
    }
    return records;
}

// Runs the battle's clock up to the given wave, as the scene does (reading every event).
void advanceToWave(Battle& battle, int wave) {
    BattleTestSeam::setElapsedTime(battle, static_cast<float>(wave) * Battle::WAVE_TIME + 0.001f);
    while (battle.getCurrentWave() < wave) {
        battle.tick(0.0001f);
        battle.readEventFlag();
    }
}

class MultiplayerSyncTest : public MultiplayerTest {};

}  // namespace

TEST_F(MultiplayerSyncTest, BattlesFromOneSeedAndLevelGenerateIdenticalWavesAtEveryStep) {
    const std::pair<int32_t, int> cases[] = {{12345, 7}, {1, 1}, {0, 2}, {2147483647, 30}, {987654321, 55}};
    for (const auto& [seed, level] : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", level " << level);
        auto [own, mirror] = buildPair(seed, level);
        own->start();
        mirror->start();
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            if (step > 0) {
                // Other draws of the shared generator, different on each side, between the steps.
                for (int i = 0; i < step * 7; ++i) lrand48();
                advanceToWave(*own, 2 * step);
                srand48(step);
                advanceToWave(*mirror, 2 * step);
            }
            EXPECT_EQ(own->getLevel(), level + 2 * step);
            for (const int wave : {2 * step, 2 * step + 1}) {
                ASSERT_EQ(describeWave(*own, wave).size(),
                          static_cast<size_t>(BattleTestSeam::numMonstersPerWave(level + 2 * step)));
                EXPECT_EQ(describeWave(*own, wave), describeWave(*mirror, wave));
            }
        }
        // Different seeds give different waves, so the equality above is not a coincidence.
        auto [other, otherMirror] = buildPair(seed ^ 0x5555, level);
        EXPECT_NE(describeWave(*own, 0), describeWave(*other, 0));
    }
}

TEST_F(MultiplayerSyncTest, ReplaysElementHealthAndMonsterStatesInTheMirror) {
    // Level 30, where a transformed atom has health enough to show the replayed value.
    auto [own, mirror] = buildPair(77, 30);
    mirror->start();
    Element* nature = mirror->getElement("nature");
    BattleTestSeam::setElementHealth(nature, 35);
    Monster* atom = BattleTestSeam::addMonster(*mirror, "atom", 2, 0.6f);
    Monster* frozen = mirror->getMonstersOfCurrentWave().front();
    mirror->getElement("fire")->_release(9, 0);

    Package package;
    // The peer healed: the mirror's element rises to the peer's value; out-of-range values are clamped.
    package.setElementHealth(1, 40);
    package.setElementHealth(0, std::numeric_limits<int32_t>::min());
    package.setElementHealth(3, std::numeric_limits<int32_t>::max());
    package.setElementHealth(7, 1);
    Package::MonsterState transformed;
    transformed.health = 3;
    transformed.transformed = 1;
    transformed.lastElementShot = 9;
    package.setMonsterState(static_cast<uint16_t>(atom->getId()), transformed);
    Package::MonsterState cold;
    cold.health = frozen->getHealth();
    cold.frozen = 1;
    package.setMonsterState(static_cast<uint16_t>(frozen->getId()), cold);
    mirror->multiplayerSync(package);

    ASSERT_GE(nature->getBaseHealth(), 40);
    EXPECT_EQ(nature->getHealth(), 40);
    EXPECT_EQ(mirror->getElement("ice")->getHealth(), 0);
    EXPECT_TRUE(mirror->getElement("ice")->isDestroyed());
    EXPECT_EQ(mirror->getElement("stone")->getHealth(), mirror->getElement("stone")->getBaseHealth());
    EXPECT_EQ(atom->getName(), "atomsplitter");
    EXPECT_TRUE(atom->isTransformed());
    EXPECT_EQ(atom->getHealth(), 3);
    EXPECT_EQ(mirror->getElement("fire")->getShots().back().target, atom);
    EXPECT_TRUE(frozen->isFrozen());
    // The mirror pays nothing: rewards belong to the peer's own battle.
    EXPECT_EQ(mirror->getNumEarnedCoins(), 0);

    cold.frozen = 0;
    cold.health = 0;
    package = Package();
    package.setMonsterState(static_cast<uint16_t>(frozen->getId()), cold);
    mirror->multiplayerSync(package);
    EXPECT_FALSE(frozen->isFrozen());
    EXPECT_TRUE(frozen->isDestroyed());
    EXPECT_EQ(mirror->getNumDestroyedMonsters(), 0);
    EXPECT_EQ(mirror->getNumEarnedCoins(), 0);

    // The own battle is no mirror and takes nothing from a package.
    own->start();
    package = Package();
    package.setElementHealth(1, 40);
    own->multiplayerSync(package);
    EXPECT_EQ(own->getElement("nature")->getHealth(), own->getElement("nature")->getBaseHealth());
}

// The digest two processes compare in their traces: blind to how far each side has generated,
// sensitive to every state a package carries.
TEST_F(MultiplayerSyncTest, TheDigestFollowsTheStateAndNotTheGeneratedWaves) {
    auto [own1, ahead] = buildPair(77);
    auto [own2, behind] = buildPair(77);
    auto [own3, reference] = buildPair(77);
    for (Battle* mirror : {ahead.get(), behind.get(), reference.get()}) mirror->start();
    // A tower shot at a monster of a later wave makes that mirror generate it.
    for (int i = 0; i < 1500; ++i) ahead->tick(1.0f / 60.0f);
    Package shot;
    shot.setTowerShot(0, static_cast<uint16_t>(behind->getLastMonsterId() + 1));
    ahead->multiplayerSync(shot);
    ASSERT_GT(ahead->getLastMonsterId(), behind->getLastMonsterId());
    const auto digest = [](const Battle& battle) { return BattleMirrorSnapshot::take(battle).digest(); };
    EXPECT_EQ(digest(*ahead), digest(*behind)) << "nothing has happened to any monster yet";

    Monster* first = behind->getMonstersOfCurrentWave().front();
    Package::MonsterState hit;
    hit.health = first->getHealth() - 1;
    Package::MonsterState frozen = hit;
    frozen.frozen = 1;
    Package::MonsterState killed;
    killed.health = 0;
    const auto id = static_cast<uint16_t>(first->getId());
    Package packages[4];
    packages[0].setMonsterState(id, hit);
    packages[1].setMonsterState(id, frozen);
    packages[2].setElementHealth(2, 40);
    packages[3].setMonsterState(id, killed);
    for (const Package& package : packages) {
        behind->multiplayerSync(package);
        EXPECT_NE(digest(*behind), digest(*reference));
        reference->multiplayerSync(package);
        EXPECT_EQ(digest(*behind), digest(*reference));
    }
}

TEST_F(MultiplayerSyncTest, AMonsterOfAWaveNotYetGeneratedIsGeneratedForATowerShot) {
    auto [own, mirror] = buildPair(2024);
    own->start();
    mirror->start();
    // The peer's clock reached wave 2 first.
    advanceToWave(*own, 2);
    const int aheadId = own->getWaves().at(2).front()->getId();
    ASSERT_GT(aheadId, mirror->getLastMonsterId());

    Package package;
    package.setTowerShot(1, static_cast<uint16_t>(aheadId));
    mirror->multiplayerSync(package);
    ASSERT_NE(mirror->getMonsterById(aheadId), nullptr);
    EXPECT_EQ(mirror->getLastGeneratedWave(), 3);
    EXPECT_EQ(mirror->getLevel(), 3);
    EXPECT_EQ(describeWave(*mirror, 2), describeWave(*own, 2));
    ASSERT_EQ(mirror->getTower("violet")->getShots().size(), 1u);
    EXPECT_EQ(mirror->getTower("violet")->getShots().front().target->getId(), aheadId);

    // When the mirror's own clock reaches wave 2 it generates nothing more.
    advanceToWave(*mirror, 2);
    EXPECT_EQ(mirror->getLastGeneratedWave(), 3);
    EXPECT_EQ(mirror->getLevel(), 3);
}

TEST_F(MultiplayerSyncTest, IdsFarBeyondTheGeneratedOnesNeitherHangNorGrowTheBattle) {
    auto [own, mirror] = buildPair(31337);
    // Before the start no step may run: the level would be wrong.
    Package early;
    early.setTowerShot(0, 7);
    mirror->multiplayerSync(early);
    EXPECT_EQ(mirror->getLastGeneratedWave(), 1);
    EXPECT_TRUE(mirror->getTower("blue")->getShots().empty());

    mirror->start();
    const int bound = 1 + 2 * Battle::MAX_SYNC_STEPS_AHEAD;
    Package package;
    package.setTowerShot(0, 65535);
    package.setTowerShot(1, 0);
    package.setTowerShot(200, 1);
    Package::MonsterState state;
    state.health = 1;
    for (const uint16_t id : {uint16_t{0}, uint16_t{40000}, uint16_t{65535}}) {
        package.setMonsterState(id, state);
    }
    for (int i = 0; i < 500; ++i) {
        mirror->multiplayerSync(package);
    }
    EXPECT_EQ(mirror->getLastGeneratedWave(), bound);
    const int lastId = mirror->getLastMonsterId();
    EXPECT_LE(lastId, 2 * Battle::MAX_SYNC_STEPS_AHEAD * 2 * 10);
    EXPECT_TRUE(mirror->getTower("blue")->getShots().empty());
    EXPECT_TRUE(mirror->getTower("violet")->getShots().empty());

    // A monster pruned after its wave was destroyed is skipped without generating again.
    for (Monster* monster : mirror->getWaves().at(0)) {
        Package::MonsterState dead;
        dead.health = 0;
        Package kill;
        kill.setMonsterState(static_cast<uint16_t>(monster->getId()), dead);
        mirror->multiplayerSync(kill);
    }
    const int prunedId = mirror->getWaves().at(0).front()->getId();
    // Pruning comes with the next generation step, once the clock passes the waves made ahead.
    advanceToWave(*mirror, bound + 1);
    ASSERT_EQ(mirror->getMonsterById(prunedId), nullptr);
    const int lastAfterPruning = mirror->getLastMonsterId();
    EXPECT_GT(lastAfterPruning, lastId);
    Package stale;
    stale.setTowerShot(0, static_cast<uint16_t>(prunedId));
    mirror->multiplayerSync(stale);
    EXPECT_EQ(mirror->getLastMonsterId(), lastAfterPruning);
    EXPECT_TRUE(mirror->getTower("blue")->getShots().empty());
}
