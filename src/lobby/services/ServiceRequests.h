// ServiceRequests: what each game-service call asks of the storage and how it is answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lobby/protocol/ServiceCall.h"
#include "lobby/services/ServiceStore.h"

namespace lobby {

// A call the services took in, with what the connection it came on knows.
struct ServiceRequest {
    ServiceCall call = ServiceCall::SIGN_IN;
    std::vector<std::string> fields;
    std::string account;  // the connection's, once signed in
    std::string store;    // SAVE: its parts put together
};

// The answers to send, in order, and what the connection now knows.
struct ServiceOutcome {
    std::vector<LobbyMessage> answers;
    std::optional<std::string> account;  // now signed in as this one (empty: as none)
    bool wrongSecret = false;
    bool wrongCode = false;
};

// Every saved game and counter is looked up by the signed-in account, never by an id the client
// names. Scores are the clients' word; what can be checked is: a level rises by at most one per won
// battle reported, a battle takes at least MIN_BATTLE_SECONDS, and each account writes at most
// WRITES_PER_MINUTE times a minute (counted in Redis, across all processes).
class ServiceRequests {
public:
    // A single-player battle lasts a fixed minute of battle time; the game reports only after it.
    static constexpr int MIN_BATTLE_SECONDS = 55;
    static constexpr int MAX_BATTLES_PER_REPORT = 100;
    // A new account starts on the board at the level its game reports first, up to this.
    static constexpr int MAX_FIRST_LEVEL = 1000;
    static constexpr int MAX_LEVEL = 65535;
    static constexpr long MAX_ACHIEVEMENT_VALUE = 1000000000;
    static constexpr int WRITES_PER_MINUTE = 30;

    ServiceRequests() = delete;

    // Whether the fields have the number and form the call needs (nothing else is looked at here:
    // a request that is not is misuse).
    static bool isWellFormed(ServiceCall call, const std::vector<std::string>& fields);
    // Whether the call needs a signed-in connection.
    static bool needsAccount(ServiceCall call);
    // Answers a well-formed request (SAVE_PART excepted: its parts are put together by the caller).
    static ServiceOutcome serve(ServiceStore& store, const ServiceRequest& request);
};

}  // namespace lobby
