// The seed agreement that the shop runs right after the two-player connection is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MultiplayerLink;

// Both peers propose a random seed with "battleInit" and keep repeating it until the other's proposal
// arrives; each then holds the larger of the two, so both battles (and both mirrors) generate the
// same waves. The owner forwards the link's callbacks to onConnectionChanged and onMessage and drives
// the resending with update(dt). The agreed seed and the opponent's name also go to Battle's static
// multiplayer settings, where the battle scene reads them.
class MultiplayerHandshake {
public:
    static constexpr float RESEND_INTERVAL = 0.33f;
    // Accumulated over the resends; beyond it the connection is given up.
    static constexpr float TIME_LIMIT = 7.0f;
    static constexpr const char* CONNECTION_LOST_TEXT_KEY = "system_multiplayer_connection_lost";

    using SeedAgreedCallback = std::function<void(int32_t seed)>;
    using DisconnectedCallback = std::function<void()>;

    explicit MultiplayerHandshake(MultiplayerLink& link);

    // Called once with the agreed seed; the shop fades the music out and changes to the battle.
    void setSeedAgreedCallback(SeedAgreedCallback callback) { _seedAgreed = std::move(callback); }
    // Called on every disconnect (also a timed-out handshake); the shop re-enables its buttons.
    void setDisconnectedCallback(DisconnectedCallback callback) { _disconnected = std::move(callback); }

    void onConnectionChanged(bool connected, const std::string& opponentName);
    void onMessage(const std::string& name, const std::vector<uint8_t>& data);
    void update(float dt);

    bool isInitiated() const { return _initiated; }
    bool isResending() const { return _resending; }
    bool hasAgreed() const { return _agreed; }
    // This side's proposal until the peer's arrives, then the agreed seed.
    int32_t getSeed() const { return _seed; }

private:
    void _sendSeed();
    void _onDisconnected();

    MultiplayerLink& _link;
    SeedAgreedCallback _seedAgreed;
    DisconnectedCallback _disconnected;
    bool _initiated = false;
    bool _resending = false;
    bool _agreed = false;
    int32_t _seed = 0;
    // The seed this side proposed, repeated unchanged.
    std::vector<uint8_t> _payload;
    float _sinceResend = 0.0f;
    float _elapsed = 0.0f;
};
