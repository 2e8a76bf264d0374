// LoopbackMatch: the two devices' frame loops, scene changes and mirror comparisons.
#include "multiplayer/LoopbackMatch.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Battle.h"
#include "engine/base/RandomHelper.h"
#include "multiplayer/MultiplayerMessage.h"

namespace {

// Runs both peers of a match in one process on a shared clock. Each step first lets the link
// deliver what is due, then advances each peer by a frame: a peer drives its handshake until a
// seed is agreed, then gets its battles and a session that takes over the link's callbacks.
// Alongside, the link's observers snapshot the sender's own battle when an update leaves and
// compare it with the receiver's mirror when that update arrives. Settings shared through Battle's
// static setters are written during the match, so the order of those writes matters.
constexpr size_t MAX_REPORTED_DIFFERENCES = 5;

// The monster ids a package names, id 0 (no monster) left out.
std::vector<int> namedMonsters(const std::vector<uint8_t>& data) {
    BattleMultiplayerUpdatePackage package;
    std::vector<int> ids;
    // An unreadable package names no monsters, so it adds nothing to the missing count.
    if (!package.deserialize(data)) {
        return ids;
    }
    for (const auto& [tower, id] : package.getTowerShots()) {
        if (id != 0 && tower < Battle::NUM_TOWERS) ids.push_back(id);
    }
    for (const auto& [id, state] : package.getMonsterStates()) {
        if (id != 0) ids.push_back(id);
    }
    return ids;
}

}  // namespace

// The initialisers depend on the declaration order: _link reads the conditions from the already
// moved-in _options, and the old reseed clock is saved before the body replaces it.
LoopbackMatch::LoopbackMatch(LoopbackMatchOptions options, std::array<Bot, 2> bots)
    : _options(std::move(options)),
      _link(_options.conditions),
      _previousReseedClock(Battle::getReseedClock()) {
    srand48(_options.srand48Seed);
    engine::RandomHelper::seed(static_cast<uint32_t>(_options.srand48Seed));
    // Follows match time in whole seconds instead of the wall clock: with seed 1 and _time at 2.7
    // it returns 3.
    Battle::setReseedClock([this] { return _options.srand48Seed + static_cast<long>(_time); });
    for (int peer = 0; peer < 2; ++peer) {
        // The callbacks below keep this reference; it stays valid because _peers is a fixed array
        // and the match cannot be copied.
        PeerState& state = _peers[static_cast<size_t>(peer)];
        state.bot = std::move(bots[static_cast<size_t>(peer)]);
        state.handshake = std::make_unique<MultiplayerHandshake>(_link.getEndpoint(peer));
        state.handshake->setDisconnectedCallback([&state] { state.handshakeFailed = true; });
        // The shop's callbacks until its battle scene takes the link over.
        _link.getEndpoint(peer).registerConnectionCallback([&state](bool connected, const std::string& name) {
            state.handshake->onConnectionChanged(connected, name);
        });
        _link.getEndpoint(peer).registerMessageReceiver(
            [&state](const std::string& name, const std::vector<uint8_t>& data) {
                state.handshake->onMessage(name, data);
            });
    }
    _link.setSendObserver([this](int from, uint64_t sequence, const std::string& name,
                                 const std::vector<uint8_t>&) { _onSent(from, sequence, name); });
    _link.setDeliveryObserver(
        [this](int from, uint64_t sequence, const std::string& name, const std::vector<uint8_t>& data) {
            _onDelivered(from, sequence, name, data);
        });
    // Must come last: connect runs both connection callbacks at once, and each draws and sends its
    // seed proposal, so generator, callbacks and observers have to be in place. Peer 0 is told
    // "east", peer 1 "west".
    _link.connect("west", "east");
}

// The reseed clock captures this match, so it has to be replaced before the object is gone.
LoopbackMatch::~LoopbackMatch() {
    Battle::setMultiplayerInitiated(false);
    Battle::setReseedClock(std::move(_previousReseedClock));
}

// A peer without a session counts as ended only when its handshake failed; one with a session,
// when its outcome is decided. The first to end keeps being stepped until the other has ended too.
bool LoopbackMatch::_isDone() const {
    for (const PeerState& peer : _peers) {
        const bool ended =
            peer.session ? peer.session->getOutcome() != BattleOutcome::Running : peer.handshakeFailed;
        if (!ended) {
            return false;
        }
    }
    return true;
}

// Completion is tested before the time limit, so a match that ends on its last permitted step
// still returns true.
bool LoopbackMatch::play() {
    while (!_isDone()) {
        if (_time >= _options.maxTime) {
            return false;
        }
        _step();
    }
    return true;
}

void LoopbackMatch::_step() {
    // Delivery comes before both frames, so whatever a peer sends in its frame can arrive in the
    // next step at the earliest.
    _link.update(_options.step);
    for (int peer = 0; peer < 2; ++peer) {
        _stepPeer(peer);
    }
    _time += _options.step;
}

void LoopbackMatch::_stepPeer(int peer) {
    PeerState& state = _peers[static_cast<size_t>(peer)];
    if (!state.session) {
        state.handshake->update(_options.step);
        // Both tests are needed: a disconnect after the agreement clears the handshake's initiated
        // flag but leaves the agreed one set.
        if (state.handshake->hasAgreed() && state.handshake->isInitiated()) {
            _buildBattleScene(peer);
        }
        return;
    }
    state.sceneTime += _options.step;
    // At 60 steps a second, an opening of 0.8 s takes about 48 frames and one of 1.4 s about 84,
    // so the peers become ready at different times.
    if (!state.session->isReady() && state.sceneTime >= _options.openingTime[static_cast<size_t>(peer)]) {
        state.session->markReady();
    }
    if (state.own->hasStarted() && !state.own->hasFinished() && state.bot) {
        state.bot(*state.own);
    }
    state.session->update(_options.step);
    // The scene reads both flags every frame; an unread event would hold the wave clock.
    state.own->readEventFlag();
    state.mirror->readEventFlag();
    // result.outcome still holds the previous frame's value here, so the end time is taken once,
    // on the change. This has to stay ahead of the assignment below.
    if (state.result.outcome == BattleOutcome::Running &&
        state.session->getOutcome() != BattleOutcome::Running) {
        state.result.endTime = _time;
    }
    state.result.outcome = state.session->getOutcome();
    state.result.earnedCoins = state.own->getNumEarnedCoins();
    state.result.earnedGems = state.own->getNumEarnedGems();
}

void LoopbackMatch::_buildBattleScene(int peer) {
    PeerState& state = _peers[static_cast<size_t>(peer)];
    // The handshakes share one seed setting, so it may hold the other peer's proposal. If peer 0
    // proposes 9 and peer 1 then 5, the setting is left at 5, and peer 0, keeping its larger 9,
    // does not write it again.
    const int32_t seed = state.handshake->getSeed();
    state.result.seed = seed;
    // Both devices share one process here, so each scene sets the shared settings it reads.
    Battle::setMultiplayerRandomSeed(seed);
    Battle::setMultiplayerInitiated(true);
    state.own = std::make_unique<Battle>(1, false);
    state.mirror = std::make_unique<Battle>(1, true);
    Battle::setMultiplayerInitiated(false);
    // The session keeps references to both battles. PeerState declares it after them, so it is
    // destroyed first.
    state.session =
        std::make_unique<MultiplayerBattleSession>(_link.getEndpoint(peer), *state.own, *state.mirror, seed);
    MultiplayerBattleSession* session = state.session.get();
    // From here on the handshake hears nothing more; the session receives later messages and
    // repeats the seed for a peer that still lacks it.
    _link.getEndpoint(peer).registerConnectionCallback([session](bool connected, const std::string& message) {
        session->onConnectionChanged(connected, message);
    });
    _link.getEndpoint(peer).registerMessageReceiver(
        [session](const std::string& name, const std::vector<uint8_t>& data) {
            session->onMessage(name, data);
        });
}

// Runs inside the session's send, before that frame's tick, so the snapshot shows the state the
// package describes. It is taken even if the link then drops the message.
void LoopbackMatch::_onSent(int from, uint64_t sequence, const std::string& name) {
    PeerState& sender = _peers[static_cast<size_t>(from)];
    if (name == MultiplayerMessage::BATTLE_UPDATE) {
        sender.sentSnapshots.emplace(sequence, BattleMirrorSnapshot::take(*sender.own));
    } else if (name == MultiplayerMessage::BATTLE_LOST) {
        sender.result.battleLostSent += 1;
    }
}

// The link calls this after the receiver's own callback, so the mirror has already handled the
// package when it is examined.
void LoopbackMatch::_onDelivered(int from, uint64_t sequence, const std::string& name,
                                 const std::vector<uint8_t>& data) {
    PeerState& sender = _peers[static_cast<size_t>(from)];
    PeerState& receiver = _peers[static_cast<size_t>(1 - from)];
    // A package overtaken by a newer one shows an older state; only packages in order are compared.
    if (name != MultiplayerMessage::BATTLE_UPDATE || !receiver.mirror ||
        sequence <= receiver.lastCheckedSequence) {
        return;
    }
    const auto sent = sender.sentSnapshots.find(sequence);
    if (sent == sender.sentSnapshots.end()) {
        return;
    }
    receiver.lastCheckedSequence = sequence;
    LoopbackMatchPeer& result = receiver.result;
    result.checks += 1;
    for (int id : namedMonsters(data)) {
        // With a last id of 12 in the mirror, a package naming 14 counts one missing monster; an
        // id named twice counts twice.
        if (id > receiver.mirror->getLastMonsterId()) {
            result.missingMonsters += 1;
        }
    }
    const BattleMirrorSnapshot mirror = BattleMirrorSnapshot::take(*receiver.mirror);
    std::vector<std::string> differences = BattleMirrorSnapshot::compare(sent->second, mirror);
    // Two real processes compare digests in their traces instead; a match must show in both ways.
    if (differences.empty() && sent->second.digest() != mirror.digest()) {
        differences.push_back("digest " + sent->second.digest() + " vs " + mirror.digest());
    }
    if (!differences.empty()) {
        // Only the first mismatch keeps its details, cut to the reporting limit; later ones just
        // raise the count.
        if (result.mismatches == 0) {
            result.firstMismatch.assign(
                differences.begin(),
                differences.begin() +
                    static_cast<std::ptrdiff_t>(std::min(differences.size(), MAX_REPORTED_DIFFERENCES)));
        }
        result.mismatches += 1;
    }
    // Drops this snapshot and all older ones, which the sequence check above would now reject
    // anyway. With 3, 5 and 8 stored, delivering 8 empties the map, and a late 5 is skipped.
    sender.sentSnapshots.erase(sender.sentSnapshots.begin(), std::next(sent));
}
