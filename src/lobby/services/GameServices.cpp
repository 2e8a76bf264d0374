// GameServices: accounts, saved games, the leaderboard and achievements, answered for the lobby's clients.
#include "lobby/services/GameServices.h"

#include <algorithm>

#include "lobby/SecureToken.h"
#include "lobby/services/AccountSecret.h"

namespace lobby {

namespace {

constexpr long MAX_ACHIEVEMENT_VALUE = 1000000000;
constexpr int LINK_CODE_ATTEMPTS = 8;

}  // namespace

GameServices::GameServices(ServiceDatabase& database, ServiceCounters& counters)
    : _database(database), _counters(counters) {}

void GameServices::ended(uint64_t connection) {
    _sessions.erase(connection);
}

bool GameServices::handle(uint64_t connection, const LobbyMessage& request, const Reply& reply) {
    const std::optional<Fields> fields = ServiceFields::decode(request.data);
    if (!fields) return false;
    Session& session = _sessions[connection];
    const auto call = static_cast<ServiceCall>(request.number);
    switch (call) {
        case ServiceCall::CREATE_ACCOUNT:
            return _createAccount(session, *fields, reply);
        case ServiceCall::SIGN_IN:
            return _signIn(session, *fields, reply);
        case ServiceCall::USE_LINK_CODE:
            return _useLinkCode(session, *fields, reply);
        case ServiceCall::LINK_CODE:
        case ServiceCall::SAVE_PART:
        case ServiceCall::SAVE:
        case ServiceCall::LIST_SAVES:
        case ServiceCall::LOAD_SAVE:
        case ServiceCall::REPORT_LEVEL:
        case ServiceCall::LEADERBOARD:
        case ServiceCall::REPORT_ACHIEVEMENTS:
            break;
        default:
            return false;
    }
    if (session.account.empty()) {
        reply(ServiceFields::answer(call, ServiceStatus::SIGN_IN_FIRST));
        return true;
    }
    switch (call) {
        case ServiceCall::LINK_CODE:
            return fields->empty() && _linkCode(session, reply);
        case ServiceCall::SAVE_PART:
            return _savePart(session, *fields, reply);
        case ServiceCall::SAVE:
            return _save(session, *fields, reply);
        case ServiceCall::LIST_SAVES:
            return fields->empty() && _listSaves(session, reply);
        case ServiceCall::LOAD_SAVE:
            return _loadSave(session, *fields, reply);
        case ServiceCall::REPORT_LEVEL:
            return _reportLevel(session, *fields, reply);
        case ServiceCall::LEADERBOARD:
            return fields->empty() && _leaderboard(session, reply);
        default:
            return _reportAchievements(session, *fields, reply);
    }
}

bool GameServices::_mayWrite(const Session& session, ServiceCall call, const Reply& reply) {
    const std::optional<bool> allowed = _counters.takeWrite(session.account, WRITES_PER_MINUTE);
    if (allowed && *allowed) return true;
    reply(ServiceFields::answer(call, allowed ? ServiceStatus::TOO_MANY : ServiceStatus::UNAVAILABLE));
    return false;
}

bool GameServices::_createAccount(Session& session, const Fields& fields, const Reply& reply) {
    // One account per connection: a client making accounts in a loop has to connect for each.
    if (fields.size() != 1 || !LobbyMessage::isValidPlayerName(fields[0]) || session.created) return false;
    session.created = true;
    const std::string account = SecureToken::id();
    const std::string secret = AccountSecret::create();
    if (!_database.createAccount(account, fields[0], AccountSecret::hash(secret)) ||
        !_counters.setName(account, fields[0])) {
        reply(ServiceFields::answer(ServiceCall::CREATE_ACCOUNT, ServiceStatus::UNAVAILABLE));
        return true;
    }
    session.account = account;
    reply(ServiceFields::answer(ServiceCall::CREATE_ACCOUNT, ServiceStatus::OK, {account, secret}));
    return true;
}

bool GameServices::_signIn(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 2 || !SecureToken::isValidId(fields[0]) || !SecureToken::isValidId(fields[1]))
        return false;
    bool reachable = false;
    const std::optional<ServiceDatabase::Account> account = _database.account(fields[0], reachable);
    if (!reachable) {
        reply(ServiceFields::answer(ServiceCall::SIGN_IN, ServiceStatus::UNAVAILABLE));
        return true;
    }
    // An unknown account costs the same check as a wrong secret.
    const bool matches = AccountSecret::matchesAny(
        fields[1], account ? account->secretHashes : std::vector<std::string>{std::string(32, '\0')});
    if (!account || !matches) {
        session.account.clear();
        reply(ServiceFields::answer(ServiceCall::SIGN_IN, ServiceStatus::DENIED));
        return ++session.wrongSecrets <= MAX_WRONG_SECRETS;
    }
    session.account = fields[0];
    _counters.setName(session.account, account->name);
    reply(ServiceFields::answer(ServiceCall::SIGN_IN, ServiceStatus::OK, {account->name}));
    return true;
}

bool GameServices::_linkCode(Session& session, const Reply& reply) {
    if (!_mayWrite(session, ServiceCall::LINK_CODE, reply)) return true;
    for (int attempt = 0; attempt < LINK_CODE_ATTEMPTS; ++attempt) {
        const std::string code = SecureToken::roomCode();
        const std::optional<bool> offered =
            _counters.offerLinkCode(code, session.account, ServiceLimits::LINK_CODE_SECONDS);
        if (!offered) break;
        if (*offered) {
            reply(ServiceFields::answer(ServiceCall::LINK_CODE, ServiceStatus::OK, {code}));
            return true;
        }
    }
    reply(ServiceFields::answer(ServiceCall::LINK_CODE, ServiceStatus::UNAVAILABLE));
    return true;
}

bool GameServices::_useLinkCode(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 1 || !LobbyMessage::isValidRoomCode(fields[0])) return false;
    const std::optional<std::string> account = _counters.takeLinkCode(fields[0]);
    if (!account) {
        reply(ServiceFields::answer(ServiceCall::USE_LINK_CODE, ServiceStatus::UNAVAILABLE));
        return true;
    }
    if (account->empty()) {
        reply(ServiceFields::answer(ServiceCall::USE_LINK_CODE, ServiceStatus::DENIED));
        return ++session.wrongCodes <= MAX_WRONG_CODES;
    }
    bool reachable = false;
    const std::optional<ServiceDatabase::Account> known = _database.account(*account, reachable);
    const std::string secret = AccountSecret::create();
    if (!known || !_database.addDeviceSecret(*account, AccountSecret::hash(secret))) {
        reply(ServiceFields::answer(ServiceCall::USE_LINK_CODE, ServiceStatus::UNAVAILABLE));
        return true;
    }
    session.account = *account;
    reply(ServiceFields::answer(ServiceCall::USE_LINK_CODE, ServiceStatus::OK,
                                {*account, secret, known->name}));
    return true;
}

bool GameServices::_savePart(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 1 || fields[0].empty() || fields[0].size() > ServiceLimits::SAVE_PART_BYTES)
        return false;
    if (session.saveTooLarge) return true;
    if (session.saveParts.size() + fields[0].size() > ServiceLimits::MAX_SAVE_BYTES) {
        // Nothing more of it is kept; the SAVE that ends it is refused.
        session.saveTooLarge = true;
        session.saveParts.clear();
        reply(ServiceFields::answer(ServiceCall::SAVE_PART, ServiceStatus::TOO_LARGE));
        return true;
    }
    session.saveParts += fields[0];
    return true;
}

bool GameServices::_save(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 2 || fields[1].size() > ServiceLimits::MAX_DEVICE_LENGTH ||
        !LobbyMessage::isValidPlayerName(fields[1]))
        return false;
    const std::optional<long> level = ServiceFields::number(fields[0], MAX_LEVEL);
    if (!level) return false;
    const std::string store = std::move(session.saveParts);
    const bool tooLarge = session.saveTooLarge;
    session.saveParts.clear();
    session.saveTooLarge = false;
    if (tooLarge || store.empty()) {
        reply(ServiceFields::answer(ServiceCall::SAVE,
                                    tooLarge ? ServiceStatus::TOO_LARGE : ServiceStatus::MALFORMED));
        return true;
    }
    if (!_mayWrite(session, ServiceCall::SAVE, reply)) return true;
    const std::optional<long> id = _database.save(session.account, static_cast<int>(*level), fields[1], store,
                                                  ServiceLimits::KEPT_SAVES);
    reply(id ? ServiceFields::answer(ServiceCall::SAVE, ServiceStatus::OK, {std::to_string(*id)})
             : ServiceFields::answer(ServiceCall::SAVE, ServiceStatus::UNAVAILABLE));
    return true;
}

bool GameServices::_listSaves(Session& session, const Reply& reply) {
    const auto games = _database.savedGames(session.account, ServiceLimits::KEPT_SAVES);
    if (!games) {
        reply(ServiceFields::answer(ServiceCall::LIST_SAVES, ServiceStatus::UNAVAILABLE));
        return true;
    }
    Fields answer;
    for (const ServiceDatabase::SavedGame& game : *games) {
        answer.insert(answer.end(),
                      {std::to_string(game.id), std::to_string(game.level), game.savedAt, game.device});
    }
    reply(ServiceFields::answer(ServiceCall::LIST_SAVES, ServiceStatus::OK, answer));
    return true;
}

bool GameServices::_loadSave(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 1) return false;
    const std::optional<long> id = ServiceFields::number(fields[0], 1L << 40);
    if (!id) return false;
    bool reachable = false;
    const auto game = _database.load(session.account, *id, reachable);
    if (!game) {
        reply(ServiceFields::answer(ServiceCall::LOAD_SAVE,
                                    reachable ? ServiceStatus::NOT_FOUND : ServiceStatus::UNAVAILABLE));
        return true;
    }
    for (size_t at = 0; at < game->store.size(); at += ServiceLimits::SAVE_PART_BYTES)
        reply(ServiceFields::answer(ServiceCall::SAVE_PART, ServiceStatus::OK,
                                    {game->store.substr(at, ServiceLimits::SAVE_PART_BYTES)}));
    reply(ServiceFields::answer(ServiceCall::LOAD_SAVE, ServiceStatus::OK, {std::to_string(game->level)}));
    return true;
}

bool GameServices::_reportLevel(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() != 3) return false;
    const auto level = ServiceFields::number(fields[0], MAX_LEVEL);
    const auto battles = ServiceFields::number(fields[1], MAX_LEVEL);
    const auto seconds = ServiceFields::number(fields[2], 1L << 40);
    if (!level || !battles || !seconds) return false;
    if (!_mayWrite(session, ServiceCall::REPORT_LEVEL, reply)) return true;
    const std::optional<int> best = _counters.best(session.account);
    if (!best) {
        reply(ServiceFields::answer(ServiceCall::REPORT_LEVEL, ServiceStatus::UNAVAILABLE));
        return true;
    }
    const bool plausible =
        *best < 0 ? *level <= MAX_FIRST_LEVEL
                  : *level <= *best || (*battles <= MAX_BATTLES_PER_REPORT && *level - *best <= *battles &&
                                        *seconds >= *battles * MIN_BATTLE_SECONDS);
    if (!plausible) {
        reply(ServiceFields::answer(ServiceCall::REPORT_LEVEL, ServiceStatus::IMPLAUSIBLE,
                                    {std::to_string(*best)}));
        return true;
    }
    if (*level > *best && !_counters.raiseBest(session.account, static_cast<int>(*level))) {
        reply(ServiceFields::answer(ServiceCall::REPORT_LEVEL, ServiceStatus::UNAVAILABLE));
        return true;
    }
    reply(ServiceFields::answer(ServiceCall::REPORT_LEVEL, ServiceStatus::OK,
                                {std::to_string(std::max<long>(*best, *level))}));
    return true;
}

bool GameServices::_leaderboard(Session& session, const Reply& reply) {
    const auto board = _counters.board(session.account, ServiceLimits::LEADERBOARD_TOP,
                                       ServiceLimits::LEADERBOARD_NEIGHBOURS);
    if (!board) {
        reply(ServiceFields::answer(ServiceCall::LEADERBOARD, ServiceStatus::UNAVAILABLE));
        return true;
    }
    // The rows go in as many parts as their size needs, then the answer with the player's rank.
    Fields part;
    size_t partBytes = 0;
    const auto flush = [&] {
        if (!part.empty())
            reply(ServiceFields::answer(ServiceCall::LEADERBOARD_PART, ServiceStatus::OK, part));
        part.clear();
        partBytes = 0;
    };
    for (const ServiceCounters::Row& row : board->rows) {
        const Fields fields{std::to_string(row.rank), row.name, std::to_string(row.level)};
        size_t bytes = 0;
        for (const std::string& field : fields) bytes += 2 + field.size();
        if (partBytes + bytes > LobbyMessage::MAX_DATA_SIZE) flush();
        part.insert(part.end(), fields.begin(), fields.end());
        partBytes += bytes;
    }
    flush();
    reply(
        ServiceFields::answer(ServiceCall::LEADERBOARD, ServiceStatus::OK, {std::to_string(board->ownRank)}));
    return true;
}

bool GameServices::_reportAchievements(Session& session, const Fields& fields, const Reply& reply) {
    if (fields.size() % 2 != 0 || fields.size() / 2 > ServiceLimits::MAX_ACHIEVEMENTS) return false;
    ServiceCounters::Achievements reported;
    for (size_t i = 0; i < fields.size(); i += 2) {
        const auto value = ServiceFields::number(fields[i + 1], MAX_ACHIEVEMENT_VALUE);
        if (!ServiceFields::isValidAchievementId(fields[i]) || !value) return false;
        reported.emplace_back(fields[i], *value);
    }
    // Reporting nothing only reads.
    if (!reported.empty() && !_mayWrite(session, ServiceCall::REPORT_ACHIEVEMENTS, reply)) return true;
    const auto all = _counters.mergeAchievements(session.account, reported, ServiceLimits::MAX_ACHIEVEMENTS);
    if (!all) {
        reply(ServiceFields::answer(ServiceCall::REPORT_ACHIEVEMENTS, ServiceStatus::UNAVAILABLE));
        return true;
    }
    Fields answer;
    for (const auto& [id, value] : *all) answer.insert(answer.end(), {id, std::to_string(value)});
    reply(ServiceFields::answer(ServiceCall::REPORT_ACHIEVEMENTS, ServiceStatus::OK, answer));
    return true;
}

}  // namespace lobby
