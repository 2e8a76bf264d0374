// pyravel-sim replay: plays a recorded battle again without the scenes and prints its outcome.
#include <cstdio>
#include <fstream>
#include <system_error>

#include "SimCommands.h"
#include "SimProfile.h"
#include "battle/BattleReplay.h"
#include "battle/BattleReplayer.h"

namespace {

// Loads a recording, checks that this build made it, restores the recorded profile and lets
// BattleReplayer run the battle. Every check comes before the battle, so a refused file prints
// only an error.
int fail(const std::string& message) {
    std::fprintf(stderr, "pyravel-sim: %s\n", message.c_str());
    return 1;
}

}  // namespace

int SimCommands::replay(const SimOptions& options) {
    if (options.arguments.size() != 1) {
        return fail("usage: replay FILE");
    }
    const std::string& path = options.arguments[0];
    std::string text;
    std::optional<std::string> error = BattleReplay::readFile(path, text);
    BattleReplay replay;
    // Parsing is skipped when reading failed, so the first error is the one reported.
    if (!error) error = BattleReplay::parse(text, replay);
    if (error) {
        return fail("replay " + path + ": " + *error);
    }
    // A recording holds inputs, which another version's rules could turn into a different battle.
    if (replay.version != BattleReplay::BUILD_VERSION) {
        return fail("replay " + path + " was recorded by version " + replay.version + ", this is " +
                    BattleReplay::BUILD_VERSION);
    }
    SimProfile profile;
    std::string profileError;
    if (!profile.open("", "", profileError)) {
        return fail(profileError);
    }
    // Needs the open temporary store and must come before play.
    BattleReplayer::applyProfile(replay);
    const BattleReplayer::Outcome outcome = BattleReplayer::play(replay);
    std::fputs(outcome.toJson().c_str(), stdout);
    return 0;
}
