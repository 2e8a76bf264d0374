// ReplayCommand: reading, checking and playing a replay file, and reporting its outcome.
#include "host/common/ReplayCommand.h"

#include <cstdio>

#include "battle/BattleReplay.h"
#include "battle/BattleReplayer.h"
#include "player/TemporaryProfile.h"

// Reads and parses a replay, plays it and compares the result with the recorded one. Each step
// runs only if the previous one succeeded; the first failure is printed to stderr and ends the run
// with status 1.
int runReplayCommand(const std::string& path, const std::string& packageId) {
    const auto fail = [&path](const std::string& message) {
        std::fprintf(stderr, "pyravel: replay %s: %s\n", path.c_str(), message.c_str());
        return 1;
    };
    std::string text;
    BattleReplay replay;
    std::optional<std::string> error = BattleReplay::readFile(path, text);
    if (!error) error = BattleReplay::parse(text, replay);
    if (error) return fail(*error);
    if (replay.version != BattleReplay::BUILD_VERSION) {
        return fail("recorded by version " + replay.version + ", this is " + BattleReplay::BUILD_VERSION);
    }
    TemporaryProfile profile;
    std::string profileError;
    if (!profile.open(packageId, "", profileError)) return fail(profileError);
    // Comes after the temporary profile is open, so that the replay's profile is applied there.
    BattleReplayer::applyProfile(replay);
    const BattleReplay::Outcome outcome = BattleReplayer::play(replay);
    // Printed before the comparison, so a differing outcome still reaches stdout. A replay without
    // a recorded outcome skips the comparison and returns 0.
    std::fputs(outcome.toJson().c_str(), stdout);
    if (replay.outcome && *replay.outcome != outcome) {
        return fail("played again, the battle ended otherwise than recorded: " + replay.outcome->toJson());
    }
    return 0;
}
