// BattleReplayer: the profile and seeds of a recording, and playing inputs back at their ticks.
#include "battle/BattleReplayer.h"

#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleChecksum.h"
#include "battle/Element.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/Variant.h"
#include "player/AchievementData.h"
#include "player/Player.h"
#include "player/PlayerAttribute.h"
#include "player/PlayerAttributeTable.h"
#include "vorn/storage/Storage.h"

namespace {

const char* const BOSS_HEALTH_KEY = "boss_enemy_health";

// Recording and playing both seed here, so both battles start from the same generator states. A
// draw between this call and the battle's own first draw would shift everything after it.
void seedGenerators(const BattleReplay& replay) {
    srand48(static_cast<long>(replay.srand48Seed));
    engine::RandomHelper::seed(replay.generalSeed);
}

void applyInput(Battle& battle, const BattleReplay::Input& input) {
    using Kind = BattleReplay::InputKind;
    switch (input.kind) {
        case Kind::SHOOT:
            battle.apply(BattleInput::Shoot{input.index});
            break;
        // _release reads its two arguments only in a multiplayer-synced battle; otherwise it picks
        // the id and pierce count itself, so -1 is a filler.
        case Kind::ELEMENT_SHOT:
            // Recorded before the battle timed the shot delay: the shot left here.
            battle.getElement(input.index)->_release(-1, -1);
            break;
        case Kind::EFFECT:
            battle.apply(BattleInput::CastSpell{input.index, input.pathway, input.position});
            break;
        case Kind::MANA_REFILL:
            battle.apply(BattleInput::RefillMana{});
            break;
        case Kind::PAUSE:
        case Kind::RESUME:
        case Kind::SPEED:
            // The scene stops ticking while paused, and ticks twice a frame when fast; the ticks say so.
            break;
        case Kind::RAND48: {
            // seed48 takes three 16-bit words, lowest first: 0x123456789ABC becomes {0x9ABC,
            // 0x5678, 0x1234}.
            unsigned short state[3] = {static_cast<unsigned short>(input.state & 0xFFFF),
                                       static_cast<unsigned short>((input.state >> 16) & 0xFFFF),
                                       static_cast<unsigned short>((input.state >> 32) & 0xFFFF)};
            seed48(state);
            break;
        }
        case Kind::KIND_MET:
            battle.meetKind(AchievementData::MONSTER_KINDS.at(static_cast<size_t>(input.index)));
            break;
    }
}

}  // namespace

BattleReplay BattleReplayer::beginRecording(int level, int64_t srand48Seed, uint32_t generalSeed) {
    BattleReplay replay;
    replay.version = BattleReplay::BUILD_VERSION;
    replay.level = level;
    Player* player = Player::getInstance();
    for (const std::string& name : PlayerAttributeTable::getNames()) {
        replay.profile.emplace_back(name, player->getAttribute(name)->getLevel());
    }
    replay.profile.emplace_back(Player::NUM_GEMS_KEY, player->getNumGems());
    for (const std::string& kind : AchievementData::MONSTER_KINDS) {
        replay.profile.emplace_back(Player::ACHIEVEMENTS_KEY_PREFIX + kind, player->getAchievementStep(kind));
    }
    const engine::Variant bossHealth = vorn::Storage::read(BOSS_HEALTH_KEY, engine::Variant());
    // Recorded only when the store has a value, so a replay without this line leaves the key
    // unwritten in applyProfile.
    if (!bossHealth.isNull()) replay.profile.emplace_back(BOSS_HEALTH_KEY, bossHealth.asInt());
    replay.srand48Seed = srand48Seed;
    replay.generalSeed = generalSeed;
    // Seeding comes last so that nothing done while collecting the profile can move the
    // generators.
    seedGenerators(replay);
    return replay;
}

void BattleReplayer::applyProfile(const BattleReplay& replay) {
    for (const auto& [key, value] : replay.profile) {
        vorn::Storage::write(key, engine::Variant(value));
    }
    // Must follow the writes: the existing Player was built from the old values, and dropping it
    // makes the next getInstance start from the new ones.
    Player::destroyInstance();
}

// Does not apply the profile itself. The battle's elements read their attributes from Player when
// constructed, so applyProfile has to come first.
BattleReplayer::Outcome BattleReplayer::play(const BattleReplay& replay) {
    seedGenerators(replay);
    Battle battle(replay.level, false);
    battle.start();
    auto next = replay.inputs.begin();
    uint64_t tick = 0;
    // Applies the inputs due at this tick in recorded order and stops at the first later one. With
    // three ticks and inputs at 0, 2, 2 and 3, one comes before the first tick, two before the
    // third, and the last after the loop.
    const auto applyDue = [&] {
        for (; next != replay.inputs.end() && next->tick == tick; ++next) applyInput(battle, *next);
    };
    for (const BattleReplay::Steps& run : replay.steps) {
        for (uint64_t i = 0; i < run.count; ++i) {
            applyDue();
            battle.tick(run.dt);
            ++tick;
            battle.readEventFlag();
        }
    }
    // Inputs made after the final tick still change the state that the checksum covers.
    applyDue();
    return outcomeOf(battle);
}

BattleReplayer::Outcome BattleReplayer::outcomeOf(const Battle& battle) {
    return {resultName(battle.getOutcome()), battle.getNumDestroyedMonsters(), battle.getNumEarnedCoins(),
            battle.getNumEarnedGems(), BattleChecksum::compute(battle)};
}
