// Player: kill counters, achievement tiers with their gem rewards, and the online achievements.
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "platform/PlatformBridge.h"
#include "player/AchievementData.h"
#include "player/Player.h"
#include "vorn/storage/Storage.h"

namespace {

// Turns kill counters into tiers and tiers into gems. A changed counter is stored first, then all
// tiers are recomputed from the counters and the difference in reward against the previous tiers
// is paid. The evaluation in the constructor skips the payment, which makes the loaded tiers the
// baseline for later ones. Uploads happen on an increment or a full sync, not in
// setAchievementStep.
constexpr int LOCKED_STEP = -1;

const std::vector<int>& tableRow(const char* name) {
    return AchievementData::ACHIEVEMENT_DATA.at(name);
}

}  // namespace

// The combined count has no field of its own and is summed on demand. Locked kinds hold -1 and are
// left out, so counters of 5, -1, 0 and 7 give 12.
int Player::getAchievementStep(const std::string& name) const {
    if (name == AchievementData::ALL) {
        int total = 0;
        for (auto& [kind, step] : _achievementSteps) {
            const int value = _reveal(step, ACHIEVEMENTS_KEY_PREFIX + kind, LOCKED_STEP);
            if (value > 0) total += value;
        }
        return total;
    }
    return _reveal(_achievementSteps.at(name), ACHIEVEMENTS_KEY_PREFIX + name, LOCKED_STEP);
}

// The field must be set before the evaluation, which reads the counters back. An unchanged step
// returns early and leaves the tiers alone.
int Player::setAchievementStep(const std::string& name, int step) {
    DisguisedInt& field = _achievementSteps.at(name);
    const std::string key = ACHIEVEMENTS_KEY_PREFIX + name;
    if (_reveal(field, key, LOCKED_STEP) == step) return 0;
    field.set(step);
    vorn::Storage::write(key, engine::Variant(step));
    return _evaluateReachedAchievements(true);
}

int Player::incrementAchievementStep(const std::string& name) {
    // A locked kind goes from -1 to 0 here, which reaches no tier and uploads nothing for the kind
    // itself.
    const int paid = setAchievementStep(name, getAchievementStep(name) + 1);
    _updateOnlineAchievement(name, getAchievementStep(name));
    _updateOnlineAchievement(AchievementData::ALL, getAchievementStep(AchievementData::ALL));
    return paid;
}

int Player::_evaluateReachedAchievements(bool withRewards) {
    const auto& single = tableRow("single");
    const auto& all = tableRow("all");
    const auto& reward = tableRow("reward");

    // Sums what the old tiers were worth before this same loop clears them. The clearing matters
    // because the loops below write just the tiers that are reached.
    int before = 0;
    for (auto& [name, tier] : _reachedAchievements) {
        for (int t = 0; t < tier; ++t) before += reward[t];
        tier = 0;
    }

    int numReached = 0;
    int after = 0;
    int total = 0;
    for (const auto& kind : AchievementData::MONSTER_KINDS) {
        const int step = getAchievementStep(kind);
        if (step <= 0) continue;
        total += step;
        // A threshold counts as reached when the step equals it. The last one reached sets the
        // tier, so the thresholds have to ascend.
        for (int t = 0; t < AchievementData::NUM_TIERS; ++t) {
            if (single[t] > step) continue;
            _reachedAchievements[kind] = t + 1;
            ++numReached;
            after += reward[t];
        }
    }
    for (int t = 0; t < AchievementData::NUM_TIERS; ++t) {
        if (all[t] > total) continue;
        _reachedAchievements[AchievementData::ALL] = t + 1;
        ++numReached;
        after += reward[t];
    }
    _numReachedAchievements = numReached;

    if (!withRewards) return 0;
    // Going from tier 1 to tier 2 gives reward[0] before and reward[0] + reward[1] after, so
    // reward[1] is paid. With no new tier the difference is 0 and setNumGems writes nothing.
    const int paid = after - before;
    setNumGems(getNumGems() + paid);
    return paid;
}

// Sends the count itself, not a tier, to each id of the group, so 250 kills also go to the ids for
// 1000 and 5000.
void Player::_updateOnlineAchievement(const std::string& name, int value) {
    if (value <= 0) return;
    PlatformBridge::uploadAchievement("first_kill", 1);
    if (name == AchievementData::ALL) {
        for (const char* id : {"500_kills", "2000_kills", "10000_kills"})
            PlatformBridge::uploadAchievement(id, value);
        return;
    }
    for (const char* threshold : {"200_", "1000_", "5000_"}) {
        PlatformBridge::uploadAchievement(threshold + name + "_kills", value);
    }
}

void Player::syncOnlineAchievements() {
    _updateOnlineAchievement(AchievementData::ALL, getAchievementStep(AchievementData::ALL));
    for (const auto& kind : AchievementData::MONSTER_KINDS)
        _updateOnlineAchievement(kind, getAchievementStep(kind));
}
