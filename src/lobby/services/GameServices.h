// GameServices: accounts, saved games, the leaderboard and achievements, answered for the lobby's clients.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "lobby/ServiceHook.h"
#include "lobby/protocol/ServiceCall.h"
#include "lobby/services/ServiceCounters.h"
#include "lobby/services/ServiceDatabase.h"

namespace lobby {

// A connection signs in with an account and a device's secret and then acts for that account only:
// every saved game and counter it reads or writes is looked up by the signed-in account, never by
// an id the client names. Scores are the clients' word; what can be checked is: a level rises by at
// most one per won battle reported, a battle takes at least MIN_BATTLE_SECONDS, and each account
// writes at most WRITES_PER_MINUTE times a minute. Guessing is bounded per connection as room codes
// are; anything malformed ends the connection, as the lobby's own requests do.
class GameServices : public ServiceHook {
public:
    // A single-player battle lasts a fixed minute of battle time; the game reports only after it.
    static constexpr int MIN_BATTLE_SECONDS = 55;
    static constexpr int MAX_BATTLES_PER_REPORT = 100;
    // A new account starts on the board at the level its game reports first, up to this.
    static constexpr int MAX_FIRST_LEVEL = 1000;
    static constexpr int MAX_LEVEL = 65535;
    static constexpr int WRITES_PER_MINUTE = 30;
    static constexpr int MAX_WRONG_CODES = 5;
    static constexpr int MAX_WRONG_SECRETS = 3;

    GameServices(ServiceDatabase& database, ServiceCounters& counters);

    bool handle(uint64_t connection, const LobbyMessage& request, const Reply& reply) override;
    void ended(uint64_t connection) override;

private:
    struct Session {
        std::string account;
        bool created = false;
        int wrongCodes = 0;
        int wrongSecrets = 0;
        std::string saveParts;
        bool saveTooLarge = false;
    };
    using Fields = std::vector<std::string>;
    // Each answers the call; false ends the connection.
    bool _createAccount(Session& session, const Fields& fields, const Reply& reply);
    bool _signIn(Session& session, const Fields& fields, const Reply& reply);
    bool _linkCode(Session& session, const Reply& reply);
    bool _useLinkCode(Session& session, const Fields& fields, const Reply& reply);
    bool _savePart(Session& session, const Fields& fields, const Reply& reply);
    bool _save(Session& session, const Fields& fields, const Reply& reply);
    bool _listSaves(Session& session, const Reply& reply);
    bool _loadSave(Session& session, const Fields& fields, const Reply& reply);
    bool _reportLevel(Session& session, const Fields& fields, const Reply& reply);
    bool _leaderboard(Session& session, const Reply& reply);
    bool _reportAchievements(Session& session, const Fields& fields, const Reply& reply);
    // Whether the account may write now; when not, the answer is sent.
    bool _mayWrite(const Session& session, ServiceCall call, const Reply& reply);

    ServiceDatabase& _database;
    ServiceCounters& _counters;
    std::unordered_map<uint64_t, Session> _sessions;
};

}  // namespace lobby
