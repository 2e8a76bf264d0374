// A whole two-player match between two bots in one process, over the loopback link.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/BattleMirrorSnapshot.h"
#include "multiplayer/LoopbackMultiplayerLink.h"
#include "multiplayer/MultiplayerBattleSession.h"
#include "multiplayer/MultiplayerHandshake.h"

class Battle;

struct LoopbackMatchOptions {
    LoopbackConditions conditions;
    // Seeds the shared generator (and the engine's general one) before the handshake, so that both
    // proposals are repeatable. The match's own clock, which the battles reseed from, starts at this
    // many seconds, so that the draws after every wave generation repeat as well.
    long srand48Seed = 1;
    float step = 1.0f / 60.0f;
    // How long each peer's battle scene takes from the agreed seed to being ready (its opening).
    std::array<float, 2> openingTime = {0.8f, 1.4f};
    // A match always ends (the levels rise until someone loses); this only guards against faults.
    float maxTime = 1800.0f;
};

// How one peer's match went, and whether its mirror kept up with the opponent's own battle.
struct LoopbackMatchPeer {
    BattleOutcome outcome = BattleOutcome::Running;
    int32_t seed = 0;
    // "battleUpdate" packages from the opponent that arrived newer than all before them; after each,
    // the mirror was compared with the opponent's battle as it was when the package was sent.
    int checks = 0;
    int mismatches = 0;
    std::vector<std::string> firstMismatch;
    int battleLostSent = 0;
    // Monster ids that delivered packages named and the mirror lacked afterwards.
    int missingMonsters = 0;
    int earnedCoins = 0;
    int earnedGems = 0;
    // Match time when the outcome was decided. Both peers can lose: when the second loss came
    // before the first "battleLost" could arrive, which takes the link's delay.
    float endTime = 0.0f;

    bool mirrorMatched() const { return checks > 0 && mismatches == 0 && missingMonsters == 0; }
};

// Plays a match as the two devices would: connection, seed agreement, each battle scene building its
// battle and mirror and getting ready after its opening, the bots playing, the exchange until both
// battles ended. Each bot acts on its own battle before every frame's update, like a player's touches.
class LoopbackMatch {
public:
    using Bot = std::function<void(Battle& battle)>;

    LoopbackMatch(LoopbackMatchOptions options, std::array<Bot, 2> bots);
    ~LoopbackMatch();
    LoopbackMatch(const LoopbackMatch&) = delete;
    LoopbackMatch& operator=(const LoopbackMatch&) = delete;

    // Plays until both peers are done; false when maxTime ran out first.
    bool play();

    const LoopbackMatchPeer& getPeer(int peer) const { return _peers[static_cast<size_t>(peer)].result; }
    // Null until the peer's battle scene exists.
    Battle* getOwnBattle(int peer) { return _peers[static_cast<size_t>(peer)].own.get(); }

private:
    struct PeerState {
        std::unique_ptr<MultiplayerHandshake> handshake;
        bool handshakeFailed = false;
        std::unique_ptr<Battle> own;
        std::unique_ptr<Battle> mirror;
        std::unique_ptr<MultiplayerBattleSession> session;
        float sceneTime = 0.0f;
        Bot bot;
        // The own battle as it was when each "battleUpdate" left, by sequence number.
        std::map<uint64_t, BattleMirrorSnapshot> sentSnapshots;
        uint64_t lastCheckedSequence = 0;
        LoopbackMatchPeer result;
    };

    bool _isDone() const;
    // One frame of both devices.
    void _step();
    void _buildBattleScene(int peer);
    void _stepPeer(int peer);
    void _onSent(int from, uint64_t sequence, const std::string& name);
    void _onDelivered(int from, uint64_t sequence, const std::string& name, const std::vector<uint8_t>& data);

    LoopbackMatchOptions _options;
    LoopbackMultiplayerLink _link;
    std::array<PeerState, 2> _peers;
    float _time = 0.0f;
    // The battles' reseed clock from before the match, put back afterwards.
    std::function<long()> _previousReseedClock;
};
