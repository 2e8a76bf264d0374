// GameServices: accounts, saved games, the leaderboard and achievements, answered for the lobby's clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lobby/ServiceHook.h"
#include "lobby/protocol/ServiceCall.h"
#include "lobby/services/ServiceRequests.h"
#include "lobby/services/ServiceWorker.h"

namespace lobby {

// A connection signs in with an account and a device's secret and then acts for that account only
// (ServiceRequests says what each call checks). The loop only decodes, checks the limits and sends
// the answers: every call on the storage runs on the worker's threads, so a slow or stopped
// database or Redis delays only the requests that wait for it, never the relaying and pairing.
//
// A connection's requests are served one after another, in the order they came (a save, then a
// list, sees the save); while one is with the storage the next ones wait, at most
// MAX_WAITING_PER_CONNECTION of them. A request not answered within REQUEST_TIMEOUT, or met by a
// full backlog, is answered UNAVAILABLE. Guessing is bounded per connection as room codes are, and
// counted before the next guess is tried; anything malformed, a flood beyond the waiting bound, or a
// second account made on one connection ends the connection, as the lobby's own requests do.
class GameServices : public ServiceHook {
public:
    static constexpr int MAX_WRONG_CODES = 5;
    static constexpr int MAX_WRONG_SECRETS = 3;
    // Threads, each with a connection to PostgreSQL and one to Redis: one slow request (a saved game
    // waiting for its commit, a busy leaderboard) holds up only its own.
    static constexpr size_t WORKERS = 4;
    // Below the game's own wait for an answer (5 s), so that it hears "unavailable" rather than nothing.
    static constexpr auto REQUEST_TIMEOUT = std::chrono::milliseconds(3000);
    // Room for a whole saved game's parts and its SAVE behind a request still with the storage.
    static constexpr size_t MAX_WAITING_PER_CONNECTION = 24;

    explicit GameServices(std::vector<std::unique_ptr<ServiceStore>> stores);

    bool handle(uint64_t connection, const LobbyMessage& request, const Reply& reply,
                const LetGo& letGo) override;
    void ended(uint64_t connection) override;
    int descriptor() const override { return _worker.descriptor(); }
    void finish() override { _worker.finish(); }

private:
    using Fields = std::vector<std::string>;
    struct Waiting {
        ServiceCall call;
        Fields fields;
        ServiceClock::time_point arrived;
    };
    struct Session {
        Reply reply;
        LetGo letGo;
        std::string account;
        bool created = false;
        int wrongCodes = 0;
        int wrongSecrets = 0;
        std::string saveParts;
        bool saveTooLarge = false;
        std::deque<Waiting> waiting;
        bool busy = false;  // one of its requests is with the storage
    };
    // Takes on the connection's requests in order until one goes to the storage; false ends it.
    bool _advance(uint64_t connection, Session& session);
    bool _begin(uint64_t connection, Session& session, Waiting request);
    void _takePart(Session& session, const std::string& part);
    void _finished(uint64_t connection, ServiceCall call, std::optional<ServiceOutcome> outcome);

    std::unordered_map<uint64_t, Session> _sessions;
    // Last: its threads stop before the sessions go.
    ServiceWorker _worker;
};

}  // namespace lobby
