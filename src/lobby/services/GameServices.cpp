// GameServices: accounts, saved games, the leaderboard and achievements, answered for the lobby's clients.
#include "lobby/services/GameServices.h"

#include <utility>

namespace lobby {

GameServices::GameServices(std::vector<std::unique_ptr<ServiceStore>> stores) : _worker(std::move(stores)) {}

void GameServices::ended(uint64_t connection) {
    // What is still with the storage for it is answered to nobody.
    _sessions.erase(connection);
}

bool GameServices::handle(uint64_t connection, const LobbyMessage& request, const Reply& reply,
                          const LetGo& letGo) {
    std::optional<Fields> fields = ServiceFields::decode(request.data);
    const auto call = static_cast<ServiceCall>(request.number);
    if (!fields || !ServiceRequests::isWellFormed(call, *fields)) return false;
    const auto [found, fresh] = _sessions.try_emplace(connection);
    Session& session = found->second;
    if (fresh) {
        session.reply = reply;
        session.letGo = letGo;
    }
    if (session.waiting.size() >= MAX_WAITING_PER_CONNECTION) return false;
    session.waiting.push_back({call, std::move(*fields), ServiceClock::now()});
    return _advance(connection, session);
}

bool GameServices::_advance(uint64_t connection, Session& session) {
    while (!session.busy && !session.waiting.empty()) {
        Waiting next = std::move(session.waiting.front());
        session.waiting.pop_front();
        if (!_begin(connection, session, std::move(next))) return false;
    }
    return true;
}

bool GameServices::_begin(uint64_t connection, Session& session, Waiting request) {
    const ServiceCall call = request.call;
    if (call == ServiceCall::CREATE_ACCOUNT) {
        // One account per connection: a client making accounts in a loop has to connect for each.
        if (session.created) return false;
        session.created = true;
    }
    if (ServiceRequests::needsAccount(call) && session.account.empty()) {
        session.reply(ServiceFields::answer(call, ServiceStatus::SIGN_IN_FIRST));
        return true;
    }
    if (call == ServiceCall::SAVE_PART) {
        _takePart(session, request.fields[0]);
        return true;
    }
    ServiceRequest work{call, std::move(request.fields), session.account, {}};
    if (call == ServiceCall::SAVE) {
        work.store = std::exchange(session.saveParts, {});
        const bool tooLarge = std::exchange(session.saveTooLarge, false);
        if (tooLarge || work.store.empty()) {
            session.reply(
                ServiceFields::answer(call, tooLarge ? ServiceStatus::TOO_LARGE : ServiceStatus::MALFORMED));
            return true;
        }
    }
    const bool taken = _worker.run(
        request.arrived + REQUEST_TIMEOUT,
        [this, connection, work = std::move(work)](ServiceStore& store) -> std::function<void()> {
            // On a worker's thread: only the storage and the request; the session is the loop's.
            ServiceOutcome outcome = ServiceRequests::serve(store, work);
            return [this, connection, call = work.call, outcome = std::move(outcome)]() mutable {
                _finished(connection, call, std::move(outcome));
            };
        },
        [this, connection, call] { _finished(connection, call, std::nullopt); });
    // Too much waits already: said at once rather than queued.
    if (!taken) session.reply(ServiceFields::answer(call, ServiceStatus::UNAVAILABLE));
    session.busy = taken;
    return true;
}

void GameServices::_takePart(Session& session, const std::string& part) {
    if (session.saveTooLarge) return;
    if (session.saveParts.size() + part.size() > ServiceLimits::MAX_SAVE_BYTES) {
        // Nothing more of it is kept; the SAVE that ends it is refused.
        session.saveTooLarge = true;
        session.saveParts.clear();
        session.reply(ServiceFields::answer(ServiceCall::SAVE_PART, ServiceStatus::TOO_LARGE));
        return;
    }
    session.saveParts += part;
}

void GameServices::_finished(uint64_t connection, ServiceCall call, std::optional<ServiceOutcome> outcome) {
    const auto found = _sessions.find(connection);
    if (found == _sessions.end()) return;
    Session& session = found->second;
    session.busy = false;
    bool fine = true;
    if (!outcome) {
        // Not begun in time.
        session.reply(ServiceFields::answer(call, ServiceStatus::UNAVAILABLE));
    } else {
        if (outcome->account) session.account = *outcome->account;
        for (const LobbyMessage& answer : outcome->answers) session.reply(answer);
        if (outcome->wrongSecret) fine = ++session.wrongSecrets <= MAX_WRONG_SECRETS;
        if (outcome->wrongCode) fine = ++session.wrongCodes <= MAX_WRONG_CODES;
    }
    if (fine) fine = _advance(connection, session);
    if (fine) return;
    // Letting it go ends the session, with the function called: called from a copy.
    const LetGo letGo = session.letGo;
    letGo();
}

}  // namespace lobby
