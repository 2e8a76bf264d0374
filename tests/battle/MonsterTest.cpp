// Bosses, special monster kinds, attacks, camouflage, transformation, healing and kill rewards.
#include "BattleTestSupport.h"

class MonsterTest : public BattleTest {};

TEST_F(MonsterTest, BossKindsCycleEveryTenLevels) {
    const char* kinds[] = {"leggie", "pinkie", "splash", "spike", "atom", "water", "firebird", "leggie"};
    for (int i = 0; i < 8; ++i) {
        const int level = 10 * (i + 1);
        SCOPED_TRACE(level);
        // Boss health is stored under one key and reused by the next boss. Without clearing it,
        // the later levels would take over the figure computed for level 10.
        vorn::Storage::clear("boss_enemy_health");
        auto battle = emptyBattle(level);
        const Monster* boss = BattleTestSeam::addBoss(*battle, 0);
        EXPECT_TRUE(boss->isBoss());
        EXPECT_EQ(boss->getName(), kinds[i]);
        EXPECT_FLOAT_EQ(boss->getPosition(), 1.1f);
        EXPECT_TRUE(boss->hasStarted());
        EXPECT_EQ(boss->getNumGemsForDestroying(), 2);
    }
}

TEST_F(MonsterTest, BossHealthComesFromTheDefenceAndIsStoredForRetries) {
    // Fresh profile: tornado 20, element damage 20, tiles damage 2, cooldown 3.0.
    auto battle = emptyBattle(10);
    // The number of hits in the health formula is derived from the walking speed, so the speed is
    // pinned first. The resulting 608.6 is rounded to 609.
    const Monster* boss = BattleTestSeam::addBoss(*battle, 2);
    // Hits while it walks in: (1 / 0.0505779 + 2) / 3 = 7.2572; 20 + 4 x (7.2572 x 20 + 2) = 608.6.
    EXPECT_FLOAT_EQ(boss->getSpeed(), 0.050577905f);
    EXPECT_EQ(boss->getBaseHealth(), 609);
    EXPECT_EQ(boss->getHealth(), boss->getBaseHealth());
    EXPECT_EQ(boss->getDamage(), 350);
    EXPECT_EQ(vorn::Storage::read("boss_enemy_health", engine::Variant(0)).asInt(), boss->getBaseHealth());

    // A retry meets the same boss even with a stronger defence.
    storeForAllElements("_damage", 30);
    // The new battle reads damage step 30, which is 165 points, yet the boss takes the stored
    // health and skips the formula. The different pathway has no influence either.
    auto retry = emptyBattle(10);
    EXPECT_EQ(BattleTestSeam::addBoss(*retry, 0)->getBaseHealth(), boss->getBaseHealth());

    // A spike boss (level 40) scales its computed health by 0.67.
    vorn::Storage::clear("boss_enemy_health");
    // This battle computes afresh because the key was cleared just before; otherwise the spike
    // would get the 609 of the level 10 boss.
    auto spikeBattle = emptyBattle(40);
    const Monster* spike = BattleTestSeam::addBoss(*spikeBattle, 0);
    EXPECT_EQ(spike->getName(), "spike");
    // (1 / 0.0795419 + 2) / 3 = 4.8573 hits of 165; (20 + 4 x (4.8573 x 165 + 2)) x 0.67 = 2166.7.
    EXPECT_FLOAT_EQ(spike->getSpeed(), 0.079541884f);
    EXPECT_EQ(spike->getBaseHealth(), 2167);
}

TEST_F(MonsterTest, BossJumpsPathwayAtEachQuarterAndCallsItsEscorts) {
    auto battle = emptyBattle(10);
    // Wave 9 is the last of the ten, and the escorts are later looked up there. Full health is set
    // to 100 so that the quarter marks are plainly 75, 50 and 25.
    BattleTestSeam::setCurrentWave(*battle, 9);
    Monster* boss = BattleTestSeam::addBoss(*battle, 1);
    BattleTestSeam::setHealth(boss, 100, 100);
    const int firstPathway = boss->getPathway();

    boss->_reduceHealth(30);  // 100 -> 75 and a jump; the other 5 points are lost
    EXPECT_EQ(boss->getHealth(), 75);
    EXPECT_TRUE(boss->isChangingPathwayAsBoss());
    EXPECT_NE(boss->getPathway(), firstPathway);
    EXPECT_EQ(boss->getTargetElement()->getIndex(), boss->getPathway());
    EXPECT_TRUE(BattleTestSeam::isBossEscortPending(*battle));
    // While it changes pathway, neither tornadoes nor tiles reach it.
    cast(*battle, "tornado", boss->getPathway(), boss->getPosition());
    // The boss is moved next to the element, where tiles could reach it, and the spells are made
    // ready again because the first tornado has just been cast. The health is checked after the
    // ticks below.
    BattleTestSeam::setPosition(boss, 0.12f);
    BattleTestSeam::readySpells(*battle);
    cast(*battle, "tornado", boss->getPathway(), 0.12f);

    // The next tick brings one escort on every other pathway, started at once.
    battle->tick(DT);
    EXPECT_EQ(battle->readEventFlag(), Battle::EVENT_BOSS_ESCORTS_APPEARED);
    tickFor(*battle, 0.5f);
    EXPECT_EQ(boss->getHealth(), 75);
    // Escorts join the boss's own wave: the boss at the front plus one monster on each of the
    // three other pathways makes 4.
    const auto& wave = BattleTestSeam::getWaves(*battle).at(9);
    ASSERT_EQ(wave.size(), 4u);
    std::set<int> escortPathways;
    for (const Monster* escort : wave) {
        if (!escort->isBoss()) {
            EXPECT_TRUE(escort->hasStarted());
            EXPECT_GE(escort->getRank(), 1);
            EXPECT_LE(escort->getRank(), 4);
            escortPathways.insert(escort->getPathway());
        }
    }
    EXPECT_EQ(escortPathways.size(), 3u);
    EXPECT_EQ(escortPathways.count(wave.front()->getPathway()), 0u);

    std::set<int> visited = {firstPathway, boss->getPathway()};
    // A hit larger than the remaining 75 points would kill without the quarter rule; it is cut off
    // at the next mark instead. Calling _reduceHealth directly works during a pathway change, so
    // the protection from tornadoes, tiles and shots does not sit in this method.
    boss->_reduceHealth(80);  // 75 -> 50 and a second jump
    EXPECT_EQ(boss->getHealth(), 50);
    visited.insert(boss->getPathway());
    boss->_reduceHealth(25);  // exactly onto the last quarter: third jump
    EXPECT_EQ(boss->getHealth(), 25);
    visited.insert(boss->getPathway());
    EXPECT_EQ(visited.size(), 4u);  // every jump went to a pathway not used before

    // While it changes pathway it re-enters at 1.0 after 4.5 s; only then can it die.
    tickFor(*battle, 4.6f);
    EXPECT_FALSE(boss->isChangingPathwayAsBoss());
    EXPECT_LT(boss->getPosition(), 1.0f);
    EXPECT_GT(boss->getPosition(), 0.9f);
    const int gems = player()->getNumGems();
    // Below the last quarter there is no mark left to stop at, so these 25 points destroy the
    // boss. The gem check is a lower bound because a kill can also pay achievement gems.
    boss->_reduceHealth(25);
    EXPECT_TRUE(boss->isDestroyed());
    EXPECT_GE(player()->getNumGems(), gems + 2);
}

TEST_F(MonsterTest, AchievementGemsPaidByAKillCountAsEarnedInTheBattle) {
    store("achievements_leggie", 199);
    auto battle = emptyBattle(3);
    // The stored counter of 199 is one short of the first tier, so this single kill raises it to
    // 200. The reward must reach both the player's total and the sum earned in this battle.
    Monster* leggie = BattleTestSeam::addMonster(*battle, "leggie", 0, 1.2f);
    BattleTestSeam::addMonster(*battle, "leggie", 1, 1.2f);  // keeps the wave unfinished
    const int gems = player()->getNumGems();
    leggie->_reduceHealth(1000);
    EXPECT_EQ(player()->getAchievementStep("leggie"), 200);
    EXPECT_EQ(player()->getNumGems(), gems + 5);  // tier 1 of "leggie"
    EXPECT_EQ(battle->getNumEarnedGems(), 5);
}

TEST(MonsterAchievements, KindsWithCountersAreTheKindsWithAFirstLevel) {
    std::vector<std::string> kinds;
    for (const auto& [kind, level] : Monster::getMonsterLevelPairs()) {
        kinds.push_back(kind);
    }
    // Comparing vectors checks the order as well as the names, so a new kind has to be entered at
    // the same place in both lists.
    EXPECT_EQ(kinds, AchievementData::MONSTER_KINDS);
    EXPECT_EQ(Monster::ACHIEVEMENT_DATA.at("reward"), (std::vector<int>{5, 10, 20}));
}

TEST_F(MonsterTest, AtomTransformsIntoAnAtomsplitterThatKeepsItsRank) {
    auto battle = emptyBattle(30);
    Monster* atom = BattleTestSeam::addMonster(*battle, "atom", 0, 0.9f);
    BattleTestSeam::setRank(atom, 3);
    const int coins = player()->getNumCoins();
    // Damage equal to the full health would normally be a kill. An atom in its first form changes
    // into the second one instead: it gets fresh health, keeps its rank and pays no coins yet.
    atom->_reduceHealth(atom->getHealth());
    EXPECT_FALSE(atom->isDestroyed());
    EXPECT_TRUE(atom->isTransformed());
    EXPECT_EQ(atom->getName(), "atomsplitter");
    EXPECT_EQ(atom->getRank(), 3);
    // Level 30 gives 30 x 0.5 = 15 as the base of the power: 7 x 15^1.45 x 0.25 = 88.8, rounded to
    // 89.
    EXPECT_EQ(atom->getBaseHealth(), lroundf(7.0f * powf(15.0f, 1.45f) * 0.25f));
    EXPECT_EQ(atom->getHealth(), atom->getBaseHealth());
    EXPECT_EQ(player()->getNumCoins(), coins);

    const int atomKills = player()->getAchievementStep("atom");
    atom->_reduceHealth(atom->getHealth());
    EXPECT_TRUE(atom->isDestroyed());
    // Rank 3 pays 3 + 1 = 4 coins. The atom was alone in its wave, so its final destruction also
    // completes the wave and adds that bonus. The kill counts for "atom", although the monster's
    // name has changed by then.
    EXPECT_EQ(player()->getNumCoins(), coins + 4 + battle->_getNumCoinsForCompletedWave());
    EXPECT_EQ(player()->getAchievementStep("atom"), atomKills + 1);
}

TEST_F(MonsterTest, BombHitsOnceWithItsWholeDamageAndDestroysItself) {
    auto battle = emptyBattle(8);
    Monster* bomb = BattleTestSeam::addMonster(*battle, "bomb", 2, 0.11f);
    Element* fire = battle->getElement("fire");
    const int coins = player()->getNumCoins();
    tickFor(*battle, 0.5f);
    EXPECT_TRUE(bomb->isDestroyed());
    EXPECT_EQ(fire->getHealth(), fire->getBaseHealth() - bomb->getDamage());
    // At level 8 this is 53.33, rounded to 53, taken from the element in one blow and not per
    // second. Blowing itself up still counts as a destroyed monster and pays coins.
    EXPECT_EQ(bomb->getDamage(), lroundf(20.0f * 8.0f / 3.0f));
    EXPECT_GT(player()->getNumCoins(), coins);
    EXPECT_EQ(battle->getNumDestroyedMonsters(), 1);
}

TEST_F(MonsterTest, MeleeAttackDealsDamagePerSecondInWholePoints) {
    auto battle = emptyBattle(6);
    // Starting just above 0.1, the monster arrives within the first tick and is held at exactly
    // 0.1. At 10 points per second a tick of 0.05 s is worth 0.5, so fractions have to be carried
    // over between ticks or no damage would ever be dealt.
    Monster* leggie = BattleTestSeam::addMonster(*battle, "leggie", 0, 0.1001f);
    BattleTestSeam::setDamage(leggie, 10);
    Element* ice = battle->getElement("ice");
    tickFor(*battle, 1.0f, 0.05f);
    EXPECT_TRUE(leggie->isAttacking());
    EXPECT_FLOAT_EQ(leggie->getPosition(), 0.1f);
    EXPECT_NEAR(ice->getBaseHealth() - ice->getHealth(), 10, 1);
}

TEST_F(MonsterTest, SpikeShootsFromADistance) {
    auto battle = emptyBattle(20);
    Monster* spike = BattleTestSeam::addMonster(*battle, "spike", 3, 0.68f);
    // Half a unit per second moves the spike by 0.025 in one tick, from 0.68 to 0.655, which takes
    // it past its attack distance of 0.67 at once.
    BattleTestSeam::setSpeed(spike, 0.5f);
    Element* stone = battle->getElement("stone");
    tickFor(*battle, 0.05f, 0.05f);
    ASSERT_TRUE(spike->isAttacking());
    const float attackPosition = spike->getPosition();
    EXPECT_LE(attackPosition, 0.67f);
    tickFor(*battle, 0.25f, 0.05f);  // the first shot leaves after 0.225 s
    ASSERT_EQ(spike->getAttackingShotPositions().size(), 1u);
    EXPECT_EQ(stone->getHealth(), stone->getBaseHealth());
    // At a flying speed of 1.0 the position doubles as the flight time in seconds, so about 0.655
    // s are enough for the hit. The spike stays where it is while it shoots.
    tickFor(*battle, attackPosition, 0.05f);  // it flies 1.0 per second to the element
    EXPECT_LT(stone->getHealth(), stone->getBaseHealth());
    EXPECT_FLOAT_EQ(spike->getPosition(), attackPosition);
}

TEST_F(MonsterTest, SplashIsCamouflagedBetweenItsOffsetDistances) {
    auto battle = emptyBattle(12);
    Monster* splash = BattleTestSeam::addMonster(*battle, "splash", 1, 0.7f);
    BattleTestSeam::setSpeed(splash, 0.01f);
    struct Step {
        float position;
        bool camouflaged;
    };
    for (const Step& step : {Step{0.68f, false}, Step{0.66f, true}, Step{0.46f, true}, Step{0.44f, false}}) {
        // A tick of 0.01 s at speed 0.01 moves the monster by 0.0001. Adding that amount
        // beforehand makes it land on the listed position, where the camouflage is then evaluated.
        BattleTestSeam::setPosition(splash, step.position + 0.0001f);
        tickFor(*battle, 0.01f, 0.01f);
        EXPECT_EQ(splash->isCamouflaged(), step.camouflaged) << step.position;
    }
}

TEST_F(MonsterTest, SukkubusHealsWoundedNeighboursWithinReach) {
    auto battle = emptyBattle(35);
    Monster* sukkubus = BattleTestSeam::addMonster(*battle, "sukkubus", 1, 1.3f);
    // For a sukkubus the damage value is the healing per second. It reaches a neighbour 0.05 away
    // on the next pathway, but not one 0.15 away on its own pathway, nor one two pathways off.
    BattleTestSeam::setDamage(sukkubus, 10);
    BattleTestSeam::setSpeed(sukkubus, 0.0f);
    Monster* near = BattleTestSeam::addMonster(*battle, "leggie", 2, 1.35f);
    Monster* far = BattleTestSeam::addMonster(*battle, "leggie", 1, 1.45f);
    Monster* otherLane = BattleTestSeam::addMonster(*battle, "leggie", 3, 1.3f);
    for (Monster* monster : {near, far, otherLane}) {
        BattleTestSeam::setSpeed(monster, 0.0f);
        BattleTestSeam::setHealth(monster, 10, 100);
    }
    tickFor(*battle, 1.0f, 0.1f);
    EXPECT_NEAR(near->getHealth(), 20, 1);
    EXPECT_EQ(far->getHealth(), 10);
    EXPECT_EQ(otherLane->getHealth(), 10);
    // One tick heals 10 points; only 5 are missing.
    BattleTestSeam::setHealth(near, 95, 100);
    tickFor(*battle, 1.0f, 1.0f);
    EXPECT_EQ(near->getHealth(), 100);  // never above the base health
}

TEST_F(MonsterTest, FrozenByTwoFrostsUntilBothRelease) {
    auto battle = emptyBattle(5);
    Monster* monster = BattleTestSeam::addMonster(*battle, "leggie", 0, 0.5f);
    monster->_freeze(1);
    monster->_freeze(2);
    // Frosts are remembered by id, not counted: freezing twice with 2 needs a single release of 2.
    // Releasing 7, which never froze this monster, changes nothing. Movement resumes once both ids
    // are gone.
    monster->_freeze(2);
    EXPECT_TRUE(monster->isFrozen());
    const float position = monster->getPosition();
    tickFor(*battle, 0.5f);
    EXPECT_FLOAT_EQ(monster->getPosition(), position);
    monster->_unfreeze(1);
    EXPECT_TRUE(monster->isFrozen());
    monster->_unfreeze(7);
    monster->_unfreeze(2);
    EXPECT_FALSE(monster->isFrozen());
    tickFor(*battle, 0.5f);
    EXPECT_LT(monster->getPosition(), position);
}

TEST_F(MonsterTest, KillsPayCoinsAndTheCompletedWave) {
    // The completion bonus uses the figures of the level and not the two monsters actually placed,
    // so it is 12. Together the kills pay 2 + 3 + 12 = 17 coins.
    auto battle = emptyBattle(4);
    Monster* first = BattleTestSeam::addMonster(*battle, "leggie", 0, 1.2f);
    Monster* second = BattleTestSeam::addMonster(*battle, "pinkie", 1, 1.2f);
    BattleTestSeam::setRank(first, 1);
    BattleTestSeam::setRank(second, 2);
    const int coins = player()->getNumCoins();
    first->_reduceHealth(1000);
    EXPECT_EQ(player()->getNumCoins(), coins + 2);
    second->_reduceHealth(1000);
    // Rank + 1 and, for the wave's last monster, monsters per wave + total rank (3 + 9 at level 4).
    EXPECT_EQ(player()->getNumCoins(), coins + 2 + 3 + 12);
    EXPECT_EQ(battle->getNumEarnedCoins(), 17);
    EXPECT_EQ(battle->getNumDestroyedMonsters(), 2);
    EXPECT_EQ(player()->getAchievementStep("leggie") + player()->getAchievementStep("pinkie"), 0);
}
