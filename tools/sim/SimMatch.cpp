// SimMatch: options to link conditions, the match itself and its JSON result.
#include "SimMatch.h"

#include <cstdio>
#include <memory>
#include <string>

#include "SimBot.h"
#include "SimCommands.h"
#include "SimJson.h"
#include "SimProfile.h"
#include "battle/Battle.h"
#include "multiplayer/LoopbackMatch.h"

namespace {

// Returns the exit status as well as printing, so a caller can stop with one return statement. The
// message goes to standard error and leaves standard output to the JSON.
int fail(const std::string& message) {
    std::fprintf(stderr, "pyravel-sim: %s\n", message.c_str());
    return 1;
}

}  // namespace

int SimMatch::run(const SimOptions& options) {
    if (!options.hasSeed) {
        return fail("match needs --seed S");
    }
    // Each peer gets its own bot object. Both come from the same name, so testing the first for
    // null covers the second.
    std::unique_ptr<SimBot> bots[2] = {SimBot::create(options.bot), SimBot::create(options.bot)};
    if (!bots[0]) {
        return fail("unknown bot " + options.bot + " (idle, active)");
    }
    // Declared before the match, so it is destroyed after it and the temporary store lasts as long
    // as the battles.
    SimProfile profile;
    std::string error;
    if (!profile.open(options.storeFile, options.attributesJson, error)) {
        return fail(error);
    }
    LoopbackMatchOptions match;
    // One seed sets both the match's srand48 seed and the link's conditions, so another --seed
    // changes both together.
    match.srand48Seed = options.seed;
    match.step = options.step;
    match.conditions.seed = static_cast<uint32_t>(options.seed);
    match.conditions.loss = options.loss;
    match.conditions.duplicate = options.duplicate;
    match.conditions.reorder = options.reorder;
    // The callbacks hold the bots by reference, so the array must outlive the match.
    LoopbackMatch game(match, {[&bots](Battle& battle) { bots[0]->act(battle); },
                               [&bots](Battle& battle) { bots[1]->act(battle); }});
    if (!game.play()) {
        return fail("the match did not end");
    }
    SimJson json;
    auto& w = json.writer();
    w.StartObject();
    json.key("peers");
    w.StartArray();
    for (int peer = 0; peer < 2; ++peer) {
        const LoopbackMatchPeer& result = game.getPeer(peer);
        w.StartObject();
        json.key("result");
        // A peer whose handshake gave up never got to its battle: for it, too, the connection was lost.
        const auto outcome =
            result.outcome == BattleOutcome::Running ? BattleOutcome::ConnectionLost : result.outcome;
        json.string(outcomeName(outcome));
        json.key("time");
        json.number(result.endTime);
        json.key("mirrorMatched");
        json.boolean(result.mirrorMatched());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The text already ends in a line feed, so fputs is used, which adds none.
    std::fputs(json.text().c_str(), stdout);
    return 0;
}
