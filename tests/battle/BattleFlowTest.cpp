// The battle's clock, events, spells, mana, winning, losing, rewards and the recorded update package.
#include "BattleTestSupport.h"
#include "battle/BattleChecksum.h"

namespace {

void destroyAll(Battle& battle) {
    // The damage equals the monster's current health, which kills an ordinary monster. A boss
    // survives it until its last quarter, as the boss test below shows.
    battle.doForAllMonsters([](Monster* monster) { monster->_reduceHealth(monster->getHealth()); }, false,
                            true);
}

}  // namespace

class BattleFlowTest : public BattleTest {};

TEST_F(BattleFlowTest, NothingHappensBeforeStart) {
    Battle battle(3, false);
    const uint64_t before = BattleChecksum::compute(battle);
    battle.tick(1.0f);
    EXPECT_EQ(battle.getElapsedTime(), 0.0f);
    EXPECT_FALSE(battle.hasStarted());
    // The checksum can reveal a change in the battle's state that the getters above do not show.
    EXPECT_EQ(BattleChecksum::compute(battle), before);
    EXPECT_FALSE(player()->hasWonLastLevel());
}

TEST_F(BattleFlowTest, WavesStartEverySixSecondsAndAnUnreadEventHoldsTheClock) {
    Battle battle(3, false);
    battle.start();
    EXPECT_EQ(battle.readEventFlag(), Battle::EVENT_WAVE_STARTED);
    // Reading the flag also clears it, so the second read finds nothing.
    EXPECT_EQ(battle.readEventFlag(), Battle::EVENT_NONE);
    for (const Monster* monster : battle.getMonstersOfCurrentWave()) {
        EXPECT_TRUE(monster->hasStarted());
    }
    // 5.9 s stays just short of the six-second mark and the next 0.2 s crosses it, which avoids a
    // check on the exact boundary with summed floats.
    tickFor(battle, 5.9f, 0.1f);
    EXPECT_EQ(battle.getCurrentWave(), 0);
    battle.tick(0.2f);
    EXPECT_EQ(battle.getCurrentWave(), 1);
    // Nobody reads the flag now: the next wave waits however long the clock runs.
    for (int i = 0; i < 100; ++i) {
        // These ticks offer 10 s, well over the six a wave needs, so only the unread flag can be
        // holding the wave back.
        battle.tick(0.1f);
    }
    EXPECT_EQ(battle.getCurrentWave(), 1);
    EXPECT_EQ(battle.readEventFlag(), Battle::EVENT_WAVE_STARTED);
    // One short tick after the read is enough: the wave was already due and does not wait another
    // six seconds.
    battle.tick(0.1f);
    EXPECT_EQ(battle.getCurrentWave(), 2);
}

TEST_F(BattleFlowTest, WinningPaysCoinsAGemAndRaisesTheLevelOnce) {
    auto battle = std::make_unique<Battle>(7, false);
    battle->start();
    BattleTestSeam::setCurrentWave(*battle, 9);
    BattleTestSeam::setElapsedTime(*battle, 54.0f);
    battle->readEventFlag();
    destroyAll(*battle);
    const int coins = player()->getNumCoins();
    const int gems = player()->getNumGems();
    const int earned = battle->getNumEarnedCoins();
    vorn::Storage::write("boss_enemy_health", engine::Variant(123));
    battle->tick(DT);
    EXPECT_TRUE(battle->hasFinished());
    EXPECT_EQ(battle->readEventFlag(), Battle::EVENT_FINISHED);
    EXPECT_EQ(battle->getOutcome(), BattleOutcome::Won);
    // Full health: 4 x 100 % gives s = 400; won: 4 monsters per wave x 10 + 400 / 10.
    EXPECT_EQ(player()->getNumCoins(), coins + 4 * 10 + 40);
    EXPECT_EQ(battle->getNumEarnedCoins(), earned + 80);
    EXPECT_EQ(player()->getNumGems(), gems + 1);
    EXPECT_EQ(player()->getMaxLevel(), 2);
    EXPECT_TRUE(player()->hasWonLastLevel());
    EXPECT_EQ(vorn::Storage::read("boss_enemy_health", engine::Variant(0)).asInt(), 0);
    tickFor(*battle, 1.0f);
    EXPECT_EQ(player()->getNumCoins(), coins + 80);
    EXPECT_EQ(player()->getNumGems(), gems + 1);
    EXPECT_EQ(player()->getMaxLevel(), 2);
}

TEST_F(BattleFlowTest, BossLevelSpawnsTheBossBeforeItCanBeWon) {
    auto battle = std::make_unique<Battle>(10, false);
    battle->start();
    BattleTestSeam::setCurrentWave(*battle, 9);
    BattleTestSeam::setElapsedTime(*battle, 54.0f);
    battle->readEventFlag();
    destroyAll(*battle);
    // The field is empty in the last wave, which wins level 7 above; here the same state brings
    // the boss instead.
    battle->tick(DT);
    EXPECT_FALSE(battle->hasFinished());
    EXPECT_EQ(battle->readEventFlag(), Battle::EVENT_BOSS_APPEARED);
    // The boss is the last monster of the wave, and its id is the newest one given out. The
    // pointer is kept to check its end after the loop.
    const Monster* boss = battle->getMonstersOfCurrentWave().back();
    EXPECT_TRUE(boss->isBoss());
    EXPECT_EQ(boss->getId(), battle->getLastMonsterId());
    // The event has been read by now, so it is the living boss that keeps the battle open.
    battle->tick(DT);
    EXPECT_FALSE(battle->hasFinished());
    // Each full hit only takes the boss to its next quarter and calls escorts; the fourth kills it.
    int escortCalls = 0;
    // The limit of ten rounds makes a boss that never dies fail the checks below instead of
    // hanging the test.
    for (int round = 0; round < 10 && !battle->hasFinished(); ++round) {
        destroyAll(*battle);
        battle->tick(0.1f);
        // The flag is read in each round, which counts the escort call and also clears it so that
        // it cannot hold back the next event.
        escortCalls += battle->readEventFlag() == Battle::EVENT_BOSS_ESCORTS_APPEARED ? 1 : 0;
        tickFor(*battle, 5.0f, 0.5f);
    }
    // The hits leave the boss at three, two and one quarters, each calling escorts, and the fourth
    // kills it without a call.
    EXPECT_EQ(escortCalls, 3);
    EXPECT_TRUE(boss->isDestroyed());
    EXPECT_TRUE(battle->hasFinished());
    EXPECT_EQ(player()->getMaxLevel(), 2);
}

TEST_F(BattleFlowTest, LosingPaysCoinsFromTheElementsHealthAndNoGems) {
    auto battle = emptyBattle(5);
    const int healths[] = {10, 0, 20, 5};  // of base 20: ceilings 50, 0, 100, 25 -> s = 175
    for (int i = 0; i < 4; ++i) {
        BattleTestSeam::setElementBaseHealth(battle->getElement(i), 20);
        BattleTestSeam::setElementHealth(battle->getElement(i), healths[i]);
    }
    Monster* runner = BattleTestSeam::addMonster(*battle, "leggie", 1, 0.001f);
    BattleTestSeam::setHealth(runner, 1000, 1000);
    battle->getElement(1)->_reduceHealth(20);
    const int coins = player()->getNumCoins();
    const int gems = player()->getNumGems();
    battle->tick(0.1f);
    EXPECT_TRUE(battle->hasFinished());
    EXPECT_EQ(battle->readEventFlag(), Battle::EVENT_FINISHED);
    EXPECT_EQ(battle->getOutcome(), BattleOutcome::Lost);
    EXPECT_EQ(player()->getNumCoins(), coins + 175 / 20);
    EXPECT_EQ(player()->getNumGems(), gems);
    EXPECT_EQ(player()->getMaxLevel(), 1);
    // A finished battle pays nothing for later kills.
    runner->_reduceHealth(1000);
    EXPECT_EQ(player()->getNumCoins(), coins + 8);
}

TEST_F(BattleFlowTest, ManaRegeneratesOnePointEveryTwoSecondsAfterTheFirst) {
    auto battle = emptyBattle(1);
    cast(*battle, "tornado", 0, 0.8f);
    EXPECT_EQ(battle->getMana(), 75);
    EXPECT_FLOAT_EQ(battle->getEffectRechargeTime("tornado"), 5.0f);
    battle->tick(0.5f);
    EXPECT_EQ(battle->getMana(), 76);  // the timer rested at 0
    tickFor(*battle, 1.5f, 0.5f);
    EXPECT_EQ(battle->getMana(), 76);
    battle->tick(0.5f);
    EXPECT_EQ(battle->getMana(), 77);
    EXPECT_FLOAT_EQ(battle->getEffectRechargeTime("tornado"), 2.5f);
    tickFor(*battle, 2.5f, 0.5f);
    EXPECT_EQ(battle->getEffectRechargeTime("tornado"), 0.0f);
    tickFor(*battle, 2.0f * 23 + 2.0f, 0.5f);
    EXPECT_EQ(battle->getMana(), 100);
    EXPECT_EQ(BattleTestSeam::getManaTimer(*battle), 0.0f);
}

TEST_F(BattleFlowTest, RefillManaCostsOneGemWhenThereIsOne) {
    using BattleInput::Refusal;
    player()->setNumGems(5);
    auto battle = emptyBattle(1);
    EXPECT_EQ(battle->apply(BattleInput::RefillMana{}), Refusal::MANA_FULL);
    cast(*battle, "frost", 1, 0.5f);
    player()->setNumGems(0);
    EXPECT_EQ(battle->apply(BattleInput::RefillMana{}), Refusal::NOT_ENOUGH_GEMS);
    EXPECT_EQ(battle->getMana(), 75);
    player()->setNumGems(5);
    EXPECT_EQ(battle->apply(BattleInput::RefillMana{}), Refusal::ACCEPTED);
    EXPECT_EQ(battle->getMana(), 100);
    EXPECT_EQ(player()->getNumGems(), 4);
}

TEST_F(BattleFlowTest, HealingReachesNeighbouringElementsOnlyNearTheDefenceLine) {
    store("effect_healing_healingrate", 3);  // 20 %
    auto battle = emptyBattle(1);
    for (int i = 0; i < 4; ++i) {
        BattleTestSeam::setElementHealth(battle->getElement(i), 50);
    }
    cast(*battle, "healing", 3, 0.3f);  // 0.2 away from the elements: heals nothing
    battle->tick(DT);
    EXPECT_EQ(battle->getRunningEffects().size(), 0u);
    EXPECT_EQ(battle->getElement(3)->getHealth(), 50);
    BattleTestSeam::readySpells(*battle);
    cast(*battle, "healing", 1, 0.2f);
    battle->tick(DT);
    EXPECT_EQ(battle->getElement(0)->getHealth(), 70);
    EXPECT_EQ(battle->getElement(1)->getHealth(), 70);
    EXPECT_EQ(battle->getElement(2)->getHealth(), 70);
    EXPECT_EQ(battle->getElement(3)->getHealth(), 50);
    BattleTestSeam::setElementHealth(battle->getElement(2), 95);
    battle->getElement(1)->_reduceHealth(70);  // destroyed: no spell brings it back
    BattleTestSeam::readySpells(*battle);
    cast(*battle, "healing", 2, 0.1f);
    battle->tick(DT);
    EXPECT_EQ(battle->getElement(2)->getHealth(), 100);  // capped at the base health
    EXPECT_EQ(battle->getElement(3)->getHealth(), 70);
    EXPECT_EQ(battle->getElement(1)->getHealth(), 0);
    EXPECT_TRUE(battle->getElement(1)->isDestroyed());
    EXPECT_EQ(battle->getElement(0)->getHealth(), 70) << "two pathways away";
}

TEST_F(BattleFlowTest, FrostHoldsEveryMonsterInItsAreaUntilItsTimeRunsOut) {
    store("effect_frost_frosttime", 11);  // 3.0 s
    auto battle = emptyBattle(1);
    Monster* inside = standingMonster(*battle, "leggie", 1, 0.55f);
    Monster* nextLane = standingMonster(*battle, "leggie", 2, 0.45f);
    Monster* walker = standingMonster(*battle, "leggie", 0, 0.7f);
    BattleTestSeam::setSpeed(walker, 0.05f);  // reaches 0.62 at second 1.6
    Monster* farLane = standingMonster(*battle, "leggie", 3, 0.5f);
    cast(*battle, "frost", 1, 0.5f);
    tickFor(*battle, 0.5f, 0.1f);
    EXPECT_TRUE(inside->isFrozen());
    EXPECT_TRUE(nextLane->isFrozen());
    EXPECT_FALSE(walker->isFrozen());
    EXPECT_FALSE(farLane->isFrozen());
    tickFor(*battle, 1.6f, 0.1f);
    EXPECT_TRUE(walker->isFrozen());
    const float held = walker->getPosition();
    EXPECT_GE(held, 0.38f);
    tickFor(*battle, 0.8f, 0.1f);
    EXPECT_FLOAT_EQ(walker->getPosition(), held);
    tickFor(*battle, 0.2f, 0.1f);  // past 3.0 s every monster is released together
    EXPECT_FALSE(inside->isFrozen());
    EXPECT_FALSE(walker->isFrozen());
    EXPECT_TRUE(battle->getRunningEffects().empty());
}

TEST_F(BattleFlowTest, TornadoDealsItsDamageOverItsLifetimeInWholePoints) {
    auto battle = emptyBattle(1);  // tornado damage 20, reach 0.12 along the pathway and one pathway aside
    Monster* inside = standingMonster(*battle, "leggie", 2, 0.6f);
    Monster* nextLaneAtTheEdge = standingMonster(*battle, "leggie", 3, 0.71f);
    Monster* camouflaged = standingMonster(*battle, "splash", 1, 0.6f);
    Monster* outside = standingMonster(*battle, "leggie", 2, 0.75f);
    Monster* twoLanesAway = standingMonster(*battle, "leggie", 0, 0.6f);
    cast(*battle, "tornado", 2, 0.6f);
    tickFor(*battle, 1.6f);
    ASSERT_TRUE(camouflaged->isCamouflaged());
    EXPECT_NEAR(1000 - inside->getHealth(), 20, 1);
    EXPECT_NEAR(1000 - nextLaneAtTheEdge->getHealth(), 20, 1);
    EXPECT_EQ(camouflaged->getHealth(), 1000);
    EXPECT_EQ(outside->getHealth(), 1000);
    EXPECT_EQ(twoLanesAway->getHealth(), 1000);
    EXPECT_TRUE(battle->getRunningEffects().empty());
}

TEST_F(BattleFlowTest, TornadoCarriesFractionsBetweenTicks) {
    auto battle = emptyBattle(1);
    Monster* inside = standingMonster(*battle, "leggie", 0, 0.5f);
    BattleEffect* tornado = cast(*battle, "tornado", 0, 0.5f);
    const int id = tornado->id;
    battle->tick(0.05f);  // 0.05 x 20 / 1.5 = 0.67: carried, nothing dealt
    ASSERT_EQ(battle->getRunningEffects().size(), 1u);
    EXPECT_EQ(battle->getRunningEffects()[0]->id, id);
    EXPECT_NEAR(battle->getRunningEffects()[0]->carry, 0.6667f, 1e-4);
    EXPECT_EQ(inside->getHealth(), 1000);
    battle->tick(0.05f);  // 1.33: one point, 0.33 carried
    EXPECT_EQ(inside->getHealth(), 999);
    EXPECT_NEAR(battle->getRunningEffects()[0]->carry, 0.3333f, 1e-4);
}

TEST_F(BattleFlowTest, LocalMultiplayerBattleRecordsItsEventsUntilFetched) {
    Battle::setMultiplayerRandomSeed(4242);
    Battle::setMultiplayerInitiated(true);
    Battle battle(1, false);
    battle.start();
    battle.readEventFlag();
    BattleTestSeam::removeAllMonsters(battle);
    Monster* monster = standingMonster(battle, "leggie", 1, 0.3f, 200);
    battle.getElement("nature")->_release(-1, -1);
    cast(battle, "frost", 2, 0.5f);
    tickFor(battle, 0.4f);
    const BattleMultiplayerUpdatePackage& package = battle.fetchMultiplayerUpdatePackage();
    ASSERT_EQ(package.getElementShots().count(1), 1u);
    EXPECT_EQ(package.getElementShots().at(1).shotId, 0);
    EXPECT_EQ(package.getEffectUses().at(1).pathway, 2);
    EXPECT_FLOAT_EQ(package.getEffectUses().at(1).position, 0.5f);
    const auto& state = package.getMonsterStates().at(static_cast<uint16_t>(monster->getId()));
    EXPECT_EQ(state.health, monster->getHealth());
    EXPECT_LT(state.health, 200);
    EXPECT_EQ(state.lastElementShot, 0);
    EXPECT_EQ(monster->getLastElementShot(), 0);
    EXPECT_EQ(state.frozen, 0);
    // The first tick after the fetch starts a new, empty record.
    battle.tick(DT);
    EXPECT_TRUE(battle.fetchMultiplayerUpdatePackage().isEmpty());
    monster->_freeze(9);
    battle.getElement("ice")->_reduceHealth(30);
    const BattleMultiplayerUpdatePackage& next = battle.fetchMultiplayerUpdatePackage();
    EXPECT_EQ(next.getMonsterStates().at(static_cast<uint16_t>(monster->getId())).frozen, 1);
    EXPECT_EQ(next.getElementHealth().at(0), 70);
}

TEST_F(BattleFlowTest, SinglePlayerAndMirrorBattlesRecordNothing) {
    for (const bool mirror : {false, true}) {
        Battle::setMultiplayerRandomSeed(4242);
        Battle::setMultiplayerInitiated(mirror);
        Battle battle(1, mirror);
        battle.start();
        battle.readEventFlag();
        BattleTestSeam::removeAllMonsters(battle);
        Monster* monster = standingMonster(battle, "leggie", 1, 0.3f);
        battle.getElement("nature")->_release(-1, -1);
        const BattleInput::Refusal frost =
            battle.apply(BattleInput::CastSpell{Battle::effectNameToIndex("frost"), 1, 0.3f});
        EXPECT_EQ(frost, mirror ? BattleInput::Refusal::MIRROR : BattleInput::Refusal::ACCEPTED);
        battle.getElement("ice")->_reduceHealth(30);
        tickFor(battle, 0.5f);
        EXPECT_EQ(battle.getRunningEffects().size(), mirror ? 0u : 1u);
        // The mirror's monsters lose health only by what the peer reports.
        EXPECT_EQ(monster->getHealth() < 1000, !mirror);
        EXPECT_TRUE(battle.fetchMultiplayerUpdatePackage().isEmpty())
            << (mirror ? "mirror" : "single player");
    }
}

TEST_F(BattleFlowTest, ChecksumTraceRepeatsFromTheSameSeeds) {
    auto trace = [](long seed) {
        srand48(seed);
        engine::RandomHelper::seed(static_cast<uint32_t>(seed));
        Battle battle(20, false);
        battle.start();
        std::vector<uint64_t> checksums;
        for (int tick = 0; tick < 90 * 60 && !battle.hasFinished(); ++tick) {
            // Inputs the battle refuses change nothing, so the bot may try them all.
            battle.apply(BattleInput::Shoot{tick % 4});
            if (tick % 600 == 300) {
                battle.apply(BattleInput::CastSpell{Battle::effectNameToIndex("tornado"), tick % 4, 0.4f});
            }
            battle.tick(DT);
            battle.readEventFlag();
            checksums.push_back(BattleChecksum::compute(battle));
        }
        return checksums;
    };
    const std::vector<uint64_t> first = trace(31);
    const std::vector<uint64_t> second = trace(31);
    ASSERT_GT(first.size(), 600u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, trace(32));
    EXPECT_NE(first[100], first[101]);  // the clock alone changes the state every tick
}
