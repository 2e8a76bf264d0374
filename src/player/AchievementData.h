// AchievementData: the kill thresholds, gem rewards and monster kinds of the achievements.
#pragma once

#include <map>
#include <string>
#include <vector>

// The profile counts kills per monster kind and pays gems per tier; the battle, the popups and the
// profile all read the same thresholds, so they live below all of them.
class AchievementData {
public:
    AchievementData() = delete;

    // "single": kills of one kind per tier, "all": kills of all kinds per tier, "reward": gems per tier.
    static const std::map<std::string, std::vector<int>> ACHIEVEMENT_DATA;
    // The kinds that carry a counter, in the order of their first level.
    static const std::vector<std::string> MONSTER_KINDS;
    // Name of the combined counter.
    static constexpr const char* ALL = "all";
    static constexpr int NUM_TIERS = 3;
    // The most kills of one kind a counter holds (a stored count above it is read as this), so that
    // the sum over all kinds stays within an int.
    static constexpr int MAX_STEP = 10'000'000;
};
