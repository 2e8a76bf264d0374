// Shared pieces of the two-player tests: the battle fixture, a scripted peer and simple bots.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleTestSupport.h"
#include "multiplayer/LoopbackMultiplayerLink.h"

// The battle tests' fresh store and profile (multiplayer cleared before and after every test).
class MultiplayerTest : public BattleTest {
protected:
    // Own battle and mirror as a two-player battle scene builds them.
    static std::pair<std::unique_ptr<Battle>, std::unique_ptr<Battle>> buildPair(int32_t seed,
                                                                                 int level = 1) {
        Battle::setMultiplayerRandomSeed(seed);
        Battle::setMultiplayerInitiated(true);
        auto own = std::make_unique<Battle>(level, false);
        auto mirror = std::make_unique<Battle>(level, true);
        Battle::setMultiplayerInitiated(false);
        return {std::move(own), std::move(mirror)};
    }
};

// The far end of a loopback link driven by the test itself: records what arrives and sends by hand.
class ScriptedPeer {
public:
    explicit ScriptedPeer(LoopbackMultiplayerLink::Endpoint& endpoint) : _endpoint(endpoint) {
        _endpoint.registerMessageReceiver([this](const std::string& name, const std::vector<uint8_t>& data) {
            received.emplace_back(name, data);
        });
        _endpoint.registerConnectionCallback(
            [this](bool connected, const std::string&) { connectionEvents.push_back(connected); });
    }

    void send(const std::string& name, const std::vector<uint8_t>& data = {}) {
        _endpoint.sendMessageWithData(name, data);
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& message : received) {
            n += message.first == name ? 1 : 0;
        }
        return n;
    }

    std::vector<std::pair<std::string, std::vector<uint8_t>>> received;
    std::vector<bool> connectionEvents;

private:
    LoopbackMultiplayerLink::Endpoint& _endpoint;
};

// Fires the element whose pathway holds the nearest monster in reach, whenever the battle takes it.
inline void firingBot(Battle& battle) {
    int chosen = -1;
    float nearest = 1.0f;
    battle.doForAllMonsters(
        [&](Monster* monster) {
            if (monster->getPosition() <= nearest && !monster->isCamouflaged() &&
                battle.check(BattleInput::Shoot{monster->getPathway()}) == BattleInput::Refusal::ACCEPTED) {
                nearest = monster->getPosition();
                chosen = monster->getPathway();
            }
        },
        true, true);
    if (chosen != -1) {
        battle.apply(BattleInput::Shoot{chosen});
    }
}

// Fires like firingBot and casts every spell on the most crowded spot once it is ready.
inline void spellBot(Battle& battle) {
    firingBot(battle);
    for (const char* effect : {"frost", "tornado", "healing"}) {
        const int spell = Battle::effectNameToIndex(effect);
        if (battle.check(BattleInput::CastSpell{spell, 1, Element::POSITION}) !=
            BattleInput::Refusal::ACCEPTED) {
            continue;
        }
        const Monster* target = nullptr;
        battle.doForAllMonsters(
            [&](Monster* monster) {
                if (monster->getPosition() < 0.6f &&
                    (target == nullptr || monster->getPosition() < target->getPosition())) {
                    target = monster;
                }
            },
            true, true);
        if (std::string(effect) == "healing") {
            battle.apply(BattleInput::CastSpell{spell, 1, Element::POSITION});
        } else if (target != nullptr) {
            battle.apply(BattleInput::CastSpell{spell, target->getPathway(), target->getPosition()});
        }
        return;
    }
}
