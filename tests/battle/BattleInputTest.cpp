// The player's inputs: each rule refuses with its reason and changes nothing; a shot waits for its delay.
#include <gtest/gtest.h>

#include <functional>

#include "BattleTestSupport.h"
#include "battle/BattleChecksum.h"

namespace {

using BattleInput::Refusal;

// Looks the index up by name, so the rows below do not depend on the order in which the spells are
// numbered.
int spell(const char* name) {
    return Battle::effectNameToIndex(name);
}

}  // namespace

class BattleInputTest : public BattleTest {};

// Each row arranges a battle, takes its checksum, applies one input, then compares the answer and
// the checksum. Where two reasons hold at once, as in the row short of mana, the expected one also
// fixes which rule is asked first.
TEST_F(BattleInputTest, EachRuleRefusesWithItsReasonAndLeavesTheBattleAsItWas) {
    const struct {
        const char* what;
        std::function<void(Battle&)> arrange;
        std::function<Refusal(Battle&)> input;
        Refusal expected;
    } cases[] = {
        {"shot before the start", [](Battle&) {}, [](Battle& b) { return b.apply(BattleInput::Shoot{1}); },
         Refusal::NOT_RUNNING},
        {"shot after the end",
         [](Battle& b) {
             b.start();
             b._finish(BattleOutcome::Lost);
         },
         [](Battle& b) { return b.apply(BattleInput::Shoot{1}); }, Refusal::NOT_RUNNING},
        {"shot at no pathway", [](Battle& b) { b.start(); },
         [](Battle& b) { return b.apply(BattleInput::Shoot{4}); }, Refusal::NO_SUCH_PATHWAY},
        {"shot from a destroyed element",
         [](Battle& b) {
             b.start();
             // Taking off exactly the health the element has brings it to zero, whatever its base
             // health is.
             b.getElement(2)->_reduceHealth(b.getElement(2)->getHealth());
         },
         [](Battle& b) { return b.apply(BattleInput::Shoot{2}); }, Refusal::ELEMENT_DESTROYED},
        {"second shot while the first waits",
         [](Battle& b) {
             b.start();
             // The waiting shot is for pathway 0 and the refused one for pathway 3, so a waiting
             // shot blocks other elements too.
             b.apply(BattleInput::Shoot{0});
         },
         [](Battle& b) { return b.apply(BattleInput::Shoot{3}); }, Refusal::SHOT_PENDING},
        {"shot while cooling down",
         [](Battle& b) {
             b.start();
             // Releasing directly skips the delay, so no shot is pending and only the cooldown can
             // refuse. Element 0 fired, yet pathway 1 is refused: the cooldown is shared.
             b.getElement(0)->_release(-1, -1);
         },
         [](Battle& b) { return b.apply(BattleInput::Shoot{1}); }, Refusal::COOLING_DOWN},
        {"unknown spell", [](Battle& b) { b.start(); },
         [](Battle& b) {
             return b.apply(BattleInput::CastSpell{3, 1, 0.5f});
         },
         Refusal::NO_SUCH_SPELL},
        {"spell at no pathway", [](Battle& b) { b.start(); },
         [](Battle& b) {
             return b.apply(BattleInput::CastSpell{spell("frost"), -1, 0.5f});
         },
         Refusal::NO_SUCH_PATHWAY},
        {"recharging spell",
         [](Battle& b) {
             b.start();
             // The first cast goes to pathway 1 and the refused one to pathway 2, so the recharge
             // belongs to the spell and not to the pathway.
             b.apply(BattleInput::CastSpell{spell("frost"), 1, 0.5f});
         },
         [](Battle& b) {
             return b.apply(BattleInput::CastSpell{spell("frost"), 2, 0.5f});
         },
         Refusal::RECHARGING},
        {"spell short of mana while recharging",
         [](Battle& b) {
             b.start();
             b.apply(BattleInput::CastSpell{spell("tornado"), 1, 0.5f});
             // The spell is now both recharging and too expensive. The expected answer is the lack
             // of mana, so that rule must be asked before the recharge.
             BattleTestSeam::setMana(b, 10);
         },
         [](Battle& b) {
             return b.apply(BattleInput::CastSpell{spell("tornado"), 2, 0.5f});
         },
         Refusal::NOT_ENOUGH_MANA},
        {"refill at full mana", [](Battle& b) { b.start(); },
         [](Battle& b) { return b.apply(BattleInput::RefillMana{}); }, Refusal::MANA_FULL},
        {"refill without a gem",
         [](Battle& b) {
             b.start();
             // The cast uses up some mana. Without it the refill would be refused as MANA_FULL
             // before the gems are looked at.
             b.apply(BattleInput::CastSpell{spell("frost"), 1, 0.5f});
         },
         [](Battle& b) { return b.apply(BattleInput::RefillMana{}); }, Refusal::NOT_ENOUGH_GEMS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each row drops the profile and seeds the
        // generator again before it builds its own battle.
        Player::destroyInstance();
        srand48(3);
        Battle battle(4, false);
        c.arrange(battle);
        const uint64_t before = BattleChecksum::compute(battle);
        const int gems = player()->getNumGems();
        // The text after << is evaluated only when the comparison fails, so a passing row applies
        // its input just once.
        EXPECT_EQ(c.input(battle), c.expected) << BattleInput::describe(c.input(battle));
        EXPECT_EQ(BattleChecksum::compute(battle), before) << "a refused input changed the battle";
        EXPECT_EQ(player()->getNumGems(), gems);
    }
}

TEST_F(BattleInputTest, TheMirrorTakesNoPlayerInput) {
    // The flag is static and outlives this battle; the fixture's TearDown sets it back to false
    // for the next test.
    Battle::setMultiplayerInitiated(true);
    Battle mirror(1, true);
    mirror.start();
    EXPECT_EQ(mirror.apply(BattleInput::Shoot{0}), Refusal::MIRROR);
    EXPECT_EQ(mirror.apply(BattleInput::CastSpell{spell("healing"), 0, 0.1f}), Refusal::MIRROR);
    // In the table above a refill right after the start is refused as MANA_FULL. Here the answer
    // is MIRROR, so the mirror rule comes before the mana rule.
    EXPECT_EQ(mirror.apply(BattleInput::RefillMana{}), Refusal::MIRROR);
    EXPECT_TRUE(mirror.getRunningEffects().empty());
}

// The ticks add up to 0.1, 0.14 and 0.16 s. Nothing has left at 0.14 and one shot has at 0.16, so
// the delay must end between the two.
TEST_F(BattleInputTest, AShotLeavesAfterItsDelayInTheBattlesTimeThenTheCooldownRuns) {
    auto battle = emptyBattle(1);
    Element* nature = battle->getElement("nature");
    ASSERT_EQ(battle->check(BattleInput::Shoot{1}), Refusal::ACCEPTED);
    ASSERT_EQ(battle->apply(BattleInput::Shoot{1}), Refusal::ACCEPTED);
    EXPECT_EQ(battle->getPendingShotPathway(), 1);
    // Whatever the frame length, the shot leaves on the tick that completes the delay.
    battle->tick(0.1f);
    EXPECT_TRUE(nature->getShots().empty());
    // The cooldown starts when the shot leaves, not when the input is accepted.
    EXPECT_EQ(battle->getElementCooldown(), 0.0f);
    battle->tick(0.04f);
    EXPECT_TRUE(nature->getShots().empty());
    battle->tick(0.02f);
    ASSERT_EQ(nature->getShots().size(), 1u);
    EXPECT_EQ(battle->getPendingShotPathway(), -1);
    EXPECT_GT(battle->getElementCooldown(), 0.0f);
    // The pending shot is gone by now, so the reason changes from SHOT_PENDING to COOLING_DOWN.
    EXPECT_EQ(battle->apply(BattleInput::Shoot{1}), Refusal::COOLING_DOWN);
    // The cooldown is read once, before the ticking starts; the extra frame makes up for rounding
    // in the summed frame times.
    tickFor(*battle, battle->getElementCooldown() + DT);
    EXPECT_EQ(battle->check(BattleInput::Shoot{1}), Refusal::ACCEPTED);
}

TEST_F(BattleInputTest, AnElementDestroyedWhileItTakesAimNeverFires) {
    auto battle = emptyBattle(1);
    Element* fire = battle->getElement("fire");
    ASSERT_EQ(battle->apply(BattleInput::Shoot{2}), Refusal::ACCEPTED);
    // The element was intact when the input was accepted, so the battle has to look at it again
    // when the delay ends.
    fire->_reduceHealth(fire->getHealth());
    tickFor(*battle, 2.0f * Battle::SHOT_DELAY);
    EXPECT_TRUE(fire->getShots().empty());
    EXPECT_EQ(battle->getPendingShotPathway(), -1);
    // The dropped shot leaves neither a pending shot nor a running cooldown behind, so another
    // element may shoot.
    EXPECT_EQ(battle->check(BattleInput::Shoot{1}), Refusal::ACCEPTED);
}
