// Element shots (pierce, critical hits, weakening, camouflage), tiles, burning and tower targeting.
#include "BattleTestSupport.h"

class ElementTest : public BattleTest {};

// Ids run from 0 to 15 and then start again with 0 and 1. _release goes through while the cooldown
// of the previous shot is still running, and it sets the battle's cooldown back to 3.0 instead of
// adding to it.
TEST_F(ElementTest, ShotIdsCycleThroughSixteenAndShareOneCooldown) {
    auto battle = emptyBattle(1);
    Element* ice = battle->getElement("ice");
    for (int i = 0; i < 18; ++i) {
        ice->_release(-1, -1);
        EXPECT_EQ(ice->getShots().back().id, i % 16);
    }
    EXPECT_FLOAT_EQ(battle->getElementCooldown(), 3.0f);
    tickFor(*battle, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(battle->getElementCooldown(), 2.0f);
    // 2.0 s are left and 2.5 s pass, so the exact 0 shows that the cooldown stops there and does
    // not turn negative.
    tickFor(*battle, 2.5f, 0.5f);
    EXPECT_EQ(battle->getElementCooldown(), 0.0f);
}

TEST_F(ElementTest, PierceChanceZeroStrikesOneMonster) {
    auto battle = emptyBattle(1);
    Monster* front = standingMonster(*battle, "leggie", 1, 0.4f);
    Monster* back = standingMonster(*battle, "leggie", 1, 0.6f);
    battle->getElement("nature")->_release(-1, -1);
    EXPECT_EQ(battle->getElement("nature")->getShots().back().pierceCount, 0);
    tickFor(*battle, 1.0f);
    // Critical hits stay random here, so the loss is derived from the counter: 20 points without
    // one, 20 x 2 = 40 with one.
    EXPECT_EQ(front->getHealth(), 1000 - 20 * (front->getNumCriticalHits() + 1));
    EXPECT_EQ(back->getHealth(), 1000);
    EXPECT_TRUE(battle->getElement("nature")->getShots().empty());
}

TEST_F(ElementTest, PierceChanceHundredPassesThroughEveryMonster) {
    auto battle = emptyBattle(1);
    BattleTestSeam::setPierceChance(battle->getElement("fire"), 100);
    Monster* monsters[] = {standingMonster(*battle, "leggie", 2, 0.3f),
                           standingMonster(*battle, "leggie", 2, 0.5f),
                           standingMonster(*battle, "leggie", 2, 0.7f)};
    standingMonster(*battle, "leggie", 1, 0.5f);  // another pathway does not count
    Element* fire = battle->getElement("fire");
    EXPECT_EQ(fire->getPierceChance(), 100);
    fire->_release(-1, -1);
    // The count is fixed at release, before any tick, so the chance has to be set beforehand.
    EXPECT_EQ(fire->getShots().back().pierceCount, 4);
    tickFor(*battle, 1.0f);
    for (Monster* monster : monsters) {
        EXPECT_LT(monster->getHealth(), 1000);
    }
    tickFor(*battle, 0.1f);
    EXPECT_TRUE(fire->getShots().empty());  // it left the field at 1.0
}

TEST_F(ElementTest, CriticalHitsDoubleTheDamageAndAreCounted) {
    auto battle = emptyBattle(1);
    BattleTestSeam::setCritChance(battle->getElement("stone"), 100);
    Monster* monster = standingMonster(*battle, "leggie", 3, 0.3f);
    battle->getElement("stone")->_release(-1, -1);
    tickFor(*battle, 0.5f);
    EXPECT_EQ(monster->getHealth(), 1000 - 40);
    EXPECT_EQ(monster->getNumCriticalHits(), 1);
}

// Hitting a water monster weakens the element that fired, not the monster. The hit itself is
// settled with the full 25 points before the weakening takes effect.
TEST_F(ElementTest, WaterWeakensTheFollowingShotsToAQuarter) {
    storeForAllElements("_damage", 2);  // damage 25
    auto battle = emptyBattle(45);
    Monster* water = standingMonster(*battle, "water", 0, 0.2f);
    Element* ice = battle->getElement("ice");
    ASSERT_EQ(ice->getDamage(), 25);
    ice->_release(-1, -1);
    tickFor(*battle, 0.2f);
    const int crits = water->getNumCriticalHits();
    EXPECT_EQ(water->getHealth(), 1000 - 25 * (crits + 1));  // the hit on water is at full damage
    EXPECT_TRUE(ice->isWeakened());
    for (int shot = 0; shot < 3; ++shot) {
        const int before = water->getHealth();
        const int critsBefore = water->getNumCriticalHits();
        ice->_release(-1, -1);
        tickFor(*battle, 0.2f);
        const bool critical = water->getNumCriticalHits() > critsBefore;
        // A quarter of 25 is 6.25, which becomes 6. The 12 of a critical hit fits both 6 x 2 and
        // 12.5 with its fraction dropped, but not 12.5 rounded up to 13.
        const int lost = before - water->getHealth();
        // Striking water again renews the weakening, so every later shot does 6 (or 12 when critical).
        EXPECT_EQ(lost, critical ? 12 : 6) << "shot " << shot;
    }
}

TEST_F(ElementTest, CamouflagedMonstersAreSkippedByShots) {
    auto battle = emptyBattle(12);
    Monster* splash = standingMonster(*battle, "splash", 1, 0.5f);
    Monster* behind = standingMonster(*battle, "leggie", 1, 0.8f);
    // Camouflage follows from the position during a tick, so one tick has to pass before the shot
    // is released.
    tickFor(*battle, DT);
    ASSERT_TRUE(splash->isCamouflaged());
    battle->getElement("nature")->_release(-1, -1);
    tickFor(*battle, 1.0f);
    EXPECT_EQ(splash->getHealth(), 1000);
    EXPECT_LT(behind->getHealth(), 1000);
}

TEST_F(ElementTest, TilesReachTheirWidthAndDamageOverTime) {
    storeForAllElements("_tiles_num", 2);
    auto battle = emptyBattle(1);
    Element* nature = battle->getElement("nature");
    EXPECT_GT(nature->_calculateTileDamage(0.5f, 0.2f), 0.0f);
    EXPECT_EQ(nature->_calculateTileDamage(0.5f, 0.2001f), 0.0f);
    Monster* onTiles = standingMonster(*battle, "leggie", 1, 0.15f);
    // Pathway 2 belongs to fire, which has the same stored step as nature, so this monster is
    // spared by its distance and not by missing tiles.
    Monster* beyond = standingMonster(*battle, "leggie", 2, 0.25f);
    tickFor(*battle, 2.0f, 0.1f);
    const int lost = 1000 - onTiles->getHealth();  // 2 per second, doubled on tile crits
    // The plain loss is 2 x 2.0 s = 4. The lower bound allows for a point not yet dealt as a whole
    // number, and 8 is the case in which all of it is critical.
    EXPECT_GE(lost, 3);
    EXPECT_LE(lost, 8);
    EXPECT_EQ(beyond->getHealth(), 1000);
}

TEST_F(ElementTest, FirebirdDyingAtTheElementSetsItBurning) {
    auto battle = emptyBattle(55);
    Monster* firebird = standingMonster(*battle, "firebird", 2, 0.1f, 10);
    BattleTestSeam::setDamage(firebird, 40);
    Element* fire = battle->getElement("fire");
    // A tiny tick switches the firebird to attacking with hardly any damage done. The element's
    // health is set to 100 after it, so nothing the attack took before enters the final figure.
    tickFor(*battle, 0.001f, 0.001f);
    ASSERT_TRUE(firebird->isAttacking());
    BattleTestSeam::setElementHealth(fire, 100);
    firebird->_reduceHealth(10);
    ASSERT_TRUE(firebird->isDestroyed());
    EXPECT_TRUE(fire->isBurning());
    // Running past the 3 s of fire also shows that nothing more is lost once it is out. Steps of
    // 0.25 add up exactly in binary.
    tickFor(*battle, 3.5f, 0.25f);
    EXPECT_FALSE(fire->isBurning());
    EXPECT_EQ(fire->getHealth(), 100 - 12);  // 4 per second for 3 seconds
}

TEST_F(ElementTest, DestroyedElementStopsAttackersWhichWalkOnAndLose) {
    auto battle = emptyBattle(3);
    Monster* monster = BattleTestSeam::addMonster(*battle, "leggie", 0, 0.1f);
    BattleTestSeam::setHealth(monster, 1000, 1000);
    BattleTestSeam::setDamage(monster, 600);
    // Melee damage counts per second, so 600 takes about 300 points in this half second, enough to
    // destroy the element. The monster then has to walk from 0.1 to 0 before the battle is checked
    // as lost.
    tickFor(*battle, 0.5f);
    EXPECT_TRUE(battle->getElement("ice")->isDestroyed());
    EXPECT_FALSE(monster->isAttacking());
    for (int i = 0; i < 180; ++i) {
        battle->tick(DT);
    }
    EXPECT_TRUE(battle->hasFinished());
    EXPECT_LE(monster->getPosition(), 0.0f);
    EXPECT_EQ(battle->readEventFlag(), Battle::EVENT_FINISHED);
    EXPECT_EQ(battle->getOutcome(), BattleOutcome::Lost);
}

class TowerTest : public BattleTest {};

// Blue starts with half of the 7.0 s it waits after a shot, violet with the full 7.0 s. Their
// first shots therefore fall 3.5 s apart while a monster is in reach; without one the cooldown
// pauses where it stands.
TEST_F(TowerTest, CooldownRunsOnlyWhileMonstersAreInReach) {
    auto battle = emptyBattle(1);
    Tower* blue = battle->getTower("blue");
    Tower* violet = battle->getTower("violet");
    EXPECT_FLOAT_EQ(blue->getCooldown(), 3.5f);
    EXPECT_FLOAT_EQ(violet->getCooldown(), 7.0f);
    Monster* far = standingMonster(*battle, "leggie", 0, 0.8f);
    tickFor(*battle, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(blue->getCooldown(), 3.5f);
    BattleTestSeam::setPosition(far, 0.15f);
    tickFor(*battle, 3.5f, 0.5f);
    EXPECT_EQ(blue->getShots().size(), 1u);
    EXPECT_FLOAT_EQ(blue->getCooldown(), 7.0f);
    EXPECT_TRUE(violet->getShots().empty());
    tickFor(*battle, 3.5f, 0.5f);
    // Blue's first shot has left the list by now and its next one is 3.5 s away, so the one shot
    // counted is violet's.
    EXPECT_EQ(violet->getShots().size() + blue->getShots().size(), 1u);  // violet fires at 7.0 s
}

TEST_F(TowerTest, NearestCandidateInsideSureRangeIsAlwaysChosen) {
    auto battle = emptyBattle(1);
    Monster* sure = standingMonster(*battle, "leggie", 3, 0.19f);
    standingMonster(*battle, "leggie", 0, 0.5f);
    // With 7.0 s between shots, blue fires at 3.5, 10.5, 17.5 and 24.5 s and violet at 7, 14, 21
    // and 28 s. The final bound of 6 keeps the test from passing without having checked targets.
    // Even 8 critical hits of 70 take 560 points, so the target survives.
    int shotsSeen = 0;
    for (int i = 0; i < 60; ++i) {
        tickFor(*battle, 0.5f, 0.5f);
        battle->doForAllTowers([&](Tower* tower) {
            for (const Tower::Shot& shot : tower->getShots()) {
                EXPECT_EQ(shot.target, sure);
                ++shotsSeen;
            }
        });
    }
    EXPECT_GE(shotsSeen, 6);
}

TEST_F(TowerTest, SingleHitsAndCriticalsHurtOnlyTheTarget) {
    auto battle = emptyBattle(1);
    BattleTestSeam::setCritChance(battle->getTower("blue"), 100);
    BattleTestSeam::setSplashChance(battle->getTower("blue"), 0);
    Monster* target = standingMonster(*battle, "leggie", 1, 0.16f);
    Monster* neighbour = standingMonster(*battle, "leggie", 1, 0.2f);
    // The 4.0 s include blue's shot at 3.5 s but not violet's at 7.0 s, so one hit of 35 x 2 = 70
    // lands. The neighbour is 0.04 away, close enough for a splash, hence the splash chance of 0.
    tickFor(*battle, 4.0f, 0.25f);
    EXPECT_EQ(target->getHealth(), 1000 - 70);
    EXPECT_EQ(target->getNumCriticalHits(), 1);
    EXPECT_EQ(neighbour->getHealth(), 1000);
}

TEST_F(TowerTest, SplashHitsEverythingAroundTheTargetOnNeighbouringPathways) {
    auto battle = emptyBattle(1);
    BattleTestSeam::setSplashChance(battle->getTower("blue"), 100);
    // Two monsters stand at 0.17, and the expected figures need the tower to pick the one on
    // pathway 1, which is added first. Seen from there, a splash reaches 0.09 further (0.26) but
    // not 0.13 (0.3), and one pathway sideways but not two.
    Monster* target = standingMonster(*battle, "leggie", 1, 0.17f);
    Monster* sameLane = standingMonster(*battle, "leggie", 1, 0.26f);
    Monster* nextLane = standingMonster(*battle, "leggie", 2, 0.2f);
    Monster* twoLanesAway = standingMonster(*battle, "leggie", 3, 0.17f);
    Monster* tooFar = standingMonster(*battle, "leggie", 0, 0.3f);
    tickFor(*battle, 3.5f, 0.25f);
    ASSERT_EQ(battle->getTower("blue")->getShots().size(), 1u);
    EXPECT_TRUE(battle->getTower("blue")->getShots().front().splash);
    // The damage is already dealt although the shot is still listed: no tick lies between the two
    // checks.
    for (Monster* monster : {target, sameLane, nextLane}) {
        EXPECT_EQ(monster->getHealth(), 1000 - 35 * (monster->getNumCriticalHits() + 1));
    }
    EXPECT_EQ(twoLanesAway->getHealth(), 1000);
    EXPECT_EQ(tooFar->getHealth(), 1000);
}

TEST_F(TowerTest, ShotAtADestroyedTargetStillSplashesAroundIt) {
    auto battle = emptyBattle(1);
    BattleTestSeam::setSplashChance(battle->getTower("blue"), 100);
    Monster* target = standingMonster(*battle, "leggie", 1, 0.5f);
    Monster* neighbour = standingMonster(*battle, "leggie", 1, 0.55f);
    tickFor(*battle, 3.5f, 0.25f);
    ASSERT_EQ(battle->getTower("blue")->getShots().size(), 1u);
    // The target dies after the shot was fired at it, so the splash must not depend on a living
    // target. The neighbour is 0.05 away.
    target->_reduceHealth(1000);
    tickFor(*battle, 1.0f, 0.25f);
    EXPECT_LT(neighbour->getHealth(), 1000);
}

TEST_F(TowerTest, BeyondTheSureRangeEachCandidateIsTakenWithSeventyPercent) {
    for (const char* tower : {"blue", "violet"}) {
        store(std::string("tower_") + tower + "_cooldown", 82);  // 0.11 s
    }
    auto battle = emptyBattle(1);
    for (const char* tower : {"blue", "violet"}) {
        BattleTestSeam::setCritChance(battle->getTower(tower), 0);
        BattleTestSeam::setSplashChance(battle->getTower(tower), 0);
    }
    // Two towers firing every 0.11 s for 60 s make about 1090 shots, or 38000 points at 35 each,
    // so neither monster can run out of health. Without critical hits and splashes, the loss
    // divided by 35 is the number of hits.
    Monster* nearer = standingMonster(*battle, "leggie", 0, 0.3f, 1000000);
    Monster* farther = standingMonster(*battle, "leggie", 3, 0.5f, 1000000);
    tickFor(*battle, 60.0f);
    const int nearerHits = (1000000 - nearer->getHealth()) / 35;
    const int fartherHits = (1000000 - farther->getHealth()) / 35;
    // 0.7 for the nearer one, 0.3 x 0.7 = 0.21 for the other, and a retry on the next tick otherwise.
    ASSERT_GT(nearerHits + fartherHits, 500);
    const double ratio = static_cast<double>(nearerHits) / fartherHits;
    // The expected ratio is 0.7 / 0.21 = 3.33; the bounds leave room for random scatter.
    EXPECT_GT(ratio, 2.5);
    EXPECT_LT(ratio, 4.5);
}

TEST_F(TowerTest, ShotFollowsAJumpingBossAndSplashesOnThePathwayItWasFiredAt) {
    auto battle = emptyBattle(10);
    BattleTestSeam::setSplashChance(battle->getTower("blue"), 100);
    Monster* boss = BattleTestSeam::addBoss(*battle, 0);
    BattleTestSeam::setHealth(boss, 100000, 100000);
    BattleTestSeam::setPosition(boss, 0.6f);
    BattleTestSeam::setSpeed(boss, 0.0f);
    Monster* besideFiringPathway = standingMonster(*battle, "leggie", 1, 0.6f);
    tickFor(*battle, 3.5f, 0.25f);
    ASSERT_EQ(battle->getTower("blue")->getShots().size(), 1u);
    // 100000 - 25001 = 74999 passes the first quarter mark, so the health is held at 75000. The
    // shot listed above was fired before the jump, and its splash keeps to pathway 0 and the
    // neighbouring pathway 1.
    boss->_reduceHealth(25001);  // jumps away from pathway 0
    ASSERT_NE(boss->getPathway(), 0);
    ASSERT_TRUE(boss->isChangingPathwayAsBoss());
    tickFor(*battle, 1.0f, 0.25f);
    EXPECT_EQ(boss->getHealth(), 75000);  // out of reach while it changes pathway
    EXPECT_LT(besideFiringPathway->getHealth(), 1000);
}
