// ServiceRequests: what each game-service call asks of the storage and how it is answered.
#include "lobby/services/ServiceRequests.h"

#include <algorithm>

#include "lobby/SecureToken.h"
#include "lobby/services/AccountSecret.h"

namespace lobby {

namespace {

using Fields = std::vector<std::string>;

constexpr int LINK_CODE_ATTEMPTS = 8;
// Upper bounds isWellFormed puts on a save id and on reported seconds, so accepted values fit the
// long that _number returns. The shift needs a long wider than 32 bits.
constexpr long LARGEST_SAVE_ID = 1L << 40;
constexpr long LONGEST_SECONDS = 1L << 40;

// One request's work: the answers go into the outcome as they are made.
class Serving {
public:
    // Borrows the store's two connections and the request, so both pointers must be set and the
    // request must outlive this object.
    Serving(ServiceStore& store, const ServiceRequest& request)
        : _database(*store.database), _counters(*store.counters), _request(request) {}

    ServiceOutcome serve() {
        switch (_request.call) {
            case ServiceCall::CREATE_ACCOUNT:
                _createAccount();
                break;
            case ServiceCall::SIGN_IN:
                _signIn();
                break;
            case ServiceCall::USE_LINK_CODE:
                _useLinkCode();
                break;
            case ServiceCall::LINK_CODE:
                _linkCode();
                break;
            case ServiceCall::SAVE:
                _save();
                break;
            case ServiceCall::LIST_SAVES:
                _listSaves();
                break;
            case ServiceCall::LOAD_SAVE:
                _loadSave();
                break;
            case ServiceCall::REPORT_LEVEL:
                _reportLevel();
                break;
            case ServiceCall::LEADERBOARD:
                _leaderboard();
                break;
            // REPORT_ACHIEVEMENTS lands here, and so would any call without a case above. The
            // caller therefore has to keep SAVE_PART out, and a new call needs its own case.
            default:
                _reportAchievements();
                break;
        }
        // The outcome is a member, which a plain return would copy. The move empties it, so one
        // Serving answers one request.
        return std::move(_outcome);
    }

private:
    const std::string& _account() const { return _request.account; }
    const Fields& _fields() const { return _request.fields; }
    // std::stol throws on text that is no number, and the index is not checked. Both rely on
    // isWellFormed having passed the same field.
    long _number(size_t field) const { return std::stol(_fields()[field]); }
    void _answer(ServiceStatus status, const Fields& fields = {}) { _answer(_request.call, status, fields); }
    // Takes the call explicitly because part answers carry another call than the request's.
    // Answers are sent in the order they are pushed here.
    void _answer(ServiceCall call, ServiceStatus status, const Fields& fields = {}) {
        _outcome.answers.push_back(ServiceFields::answer(call, status, fields));
    }

    // Whether the account may write now; when not, the answer is made.
    bool _mayWrite() {
        // Three results: true lets the write go on, false means the minute's allowance is used up,
        // and nothing means the counters gave no answer, which refuses the write as well.
        const std::optional<bool> allowed =
            _counters.takeWrite(_account(), ServiceRequests::WRITES_PER_MINUTE);
        if (allowed && *allowed) return true;
        _answer(allowed ? ServiceStatus::TOO_MANY : ServiceStatus::UNAVAILABLE);
        return false;
    }

    void _createAccount() {
        const std::string account = SecureToken::id();
        const std::string secret = AccountSecret::create();
        // Only the hash is stored; the secret itself leaves in the answer below. The name goes to
        // the counters only after the database took the account, and the connection is signed in
        // only when both succeeded.
        if (!_database.createAccount(account, _fields()[0], AccountSecret::hash(secret)) ||
            !_counters.setName(account, _fields()[0]))
            return _answer(ServiceStatus::UNAVAILABLE);
        _outcome.account = account;
        _answer(ServiceStatus::OK, {account, secret});
    }

    void _signIn() {
        bool reachable = false;
        const std::optional<ServiceDatabase::Account> account = _database.account(_fields()[0], reachable);
        if (!reachable) return _answer(ServiceStatus::UNAVAILABLE);
        // An unknown account costs the same check as a wrong secret.
        const bool matches = AccountSecret::matchesAny(
            _fields()[1], account ? account->secretHashes : std::vector<std::string>{std::string(32, '\0')});
        // The account is dereferenced below, so an unknown one has to leave here whatever the
        // comparison gave.
        if (!account || !matches) {
            // An empty string signs the connection out, whereas leaving the optional unset, as the
            // unavailable answer above does, reports no change of account.
            _outcome.account = std::string();
            _outcome.wrongSecret = true;
            return _answer(ServiceStatus::DENIED);
        }
        _outcome.account = _fields()[0];
        // Copies the name from the database to the counters. The result is not checked, so signing
        // in succeeds even if the counters cannot be reached.
        _counters.setName(_fields()[0], account->name);
        _answer(ServiceStatus::OK, {account->name});
    }

    void _linkCode() {
        if (!_mayWrite()) return;
        for (int attempt = 0; attempt < LINK_CODE_ATTEMPTS; ++attempt) {
            const std::string code = SecureToken::roomCode();
            // False means this code was not accepted and another is drawn; nothing means the
            // counters failed, so further attempts are pointless. All attempts together count as
            // one write.
            const std::optional<bool> offered =
                _counters.offerLinkCode(code, _account(), ServiceLimits::LINK_CODE_SECONDS);
            if (!offered) break;
            if (*offered) return _answer(ServiceStatus::OK, {code});
        }
        _answer(ServiceStatus::UNAVAILABLE);
    }

    void _useLinkCode() {
        // Nothing means the counters could not answer, while an empty account means the code leads
        // to none. Only the second is reported as a wrong code.
        const std::optional<std::string> account = _counters.takeLinkCode(_fields()[0]);
        if (!account) return _answer(ServiceStatus::UNAVAILABLE);
        if (account->empty()) {
            _outcome.wrongCode = true;
            return _answer(ServiceStatus::DENIED);
        }
        bool reachable = false;
        const std::optional<ServiceDatabase::Account> known = _database.account(*account, reachable);
        const std::string secret = AccountSecret::create();
        // An unknown account and an unreachable database get the same answer here, so reachable is
        // not consulted. The new hash is added beside those of the account's other devices.
        if (!known || !_database.addDeviceSecret(*account, AccountSecret::hash(secret)))
            return _answer(ServiceStatus::UNAVAILABLE);
        _outcome.account = *account;
        _answer(ServiceStatus::OK, {*account, secret, known->name});
    }

    void _save() {
        if (!_mayWrite()) return;
        // The cast cannot lose anything: isWellFormed holds the level to MAX_LEVEL, 65535.
        const std::optional<long> id = _database.save(_account(), static_cast<int>(_number(0)), _fields()[1],
                                                      _request.store, ServiceLimits::KEPT_SAVES);
        if (!id) return _answer(ServiceStatus::UNAVAILABLE);
        _answer(ServiceStatus::OK, {std::to_string(*id)});
    }

    void _listSaves() {
        const auto games = _database.savedGames(_account(), ServiceLimits::KEPT_SAVES);
        if (!games) return _answer(ServiceStatus::UNAVAILABLE);
        Fields answer;
        for (const ServiceDatabase::SavedGame& game : *games) {
            // Games lie flat in one answer, four fields each, so three games give 12 fields and an
            // account without saves gets OK with none.
            answer.insert(answer.end(),
                          {std::to_string(game.id), std::to_string(game.level), game.savedAt, game.device});
        }
        _answer(ServiceStatus::OK, answer);
    }

    void _loadSave() {
        bool reachable = false;
        const auto game = _database.load(_account(), _number(0), reachable);
        if (!game) return _answer(reachable ? ServiceStatus::NOT_FOUND : ServiceStatus::UNAVAILABLE);
        // Parts go out before the closing answer, which carries the level. substr shortens the
        // last part to what remains, and an empty store sends no part.
        for (size_t at = 0; at < game->store.size(); at += ServiceLimits::SAVE_PART_BYTES)
            _answer(ServiceCall::SAVE_PART, ServiceStatus::OK,
                    {game->store.substr(at, ServiceLimits::SAVE_PART_BYTES)});
        _answer(ServiceStatus::OK, {std::to_string(game->level)});
    }

    void _reportLevel() {
        const long level = _number(0);
        const long battles = _number(1);
        const long seconds = _number(2);
        // The write is counted before the report is judged, so implausible reports use up the
        // allowance too.
        if (!_mayWrite()) return;
        const std::optional<int> best = _counters.best(_account());
        if (!best) return _answer(ServiceStatus::UNAVAILABLE);
        // A negative best means no level is recorded yet. With best 10, level 13 needs at least 3
        // battles, and 3 battles need 165 seconds; 164 is refused. Testing the battle limit first
        // keeps the product at 5500 or less.
        const bool plausible =
            *best < 0 ? level <= ServiceRequests::MAX_FIRST_LEVEL
                      : level <= *best ||
                            (battles <= ServiceRequests::MAX_BATTLES_PER_REPORT && level - *best <= battles &&
                             seconds >= battles * ServiceRequests::MIN_BATTLE_SECONDS);
        if (!plausible) return _answer(ServiceStatus::IMPLAUSIBLE, {std::to_string(*best)});
        // A level equal to or below the best is accepted without storing anything: best 10 and
        // level 7 answers 10.
        if (level > *best && !_counters.raiseBest(_account(), static_cast<int>(level)))
            return _answer(ServiceStatus::UNAVAILABLE);
        _answer(ServiceStatus::OK, {std::to_string(std::max<long>(*best, level))});
    }

    void _leaderboard() {
        const auto board = _counters.board(_account(), ServiceLimits::LEADERBOARD_TOP,
                                           ServiceLimits::LEADERBOARD_NEIGHBOURS);
        if (!board) return _answer(ServiceStatus::UNAVAILABLE);
        // The rows go in as many parts as their size needs, then the answer with the player's rank.
        Fields part;
        size_t partBytes = 0;
        const auto flush = [&] {
            if (!part.empty()) _answer(ServiceCall::LEADERBOARD_PART, ServiceStatus::OK, part);
            part.clear();
            partBytes = 0;
        };
        for (const ServiceCounters::Row& row : board->rows) {
            const Fields fields{std::to_string(row.rank), row.name, std::to_string(row.level)};
            size_t bytes = 0;
            // Each field counts two bytes besides its text, so a row of "1", "Ann" and "12" takes
            // 3 + 5 + 4 = 12.
            for (const std::string& field : fields) bytes += 2 + field.size();
            // Flushing before the row is added keeps a row's three fields in one part. For the
            // first row there is nothing to send yet.
            if (partBytes + bytes > LobbyMessage::MAX_DATA_SIZE) flush();
            part.insert(part.end(), fields.begin(), fields.end());
            partBytes += bytes;
        }
        // Sends the rows still gathered; an empty board sends no part.
        flush();
        _answer(ServiceStatus::OK, {std::to_string(board->ownRank)});
    }

    void _reportAchievements() {
        ServiceCounters::Achievements reported;
        // Fields alternate between id and value. The even count isWellFormed demands is what makes
        // i + 1 a valid index.
        for (size_t i = 0; i < _fields().size(); i += 2) reported.emplace_back(_fields()[i], _number(i + 1));
        // Reporting nothing only reads.
        if (!reported.empty() && !_mayWrite()) return;
        // Called even with nothing reported, since its result is the whole merged set the client
        // is answered with.
        const auto all = _counters.mergeAchievements(_account(), reported, ServiceLimits::MAX_ACHIEVEMENTS);
        if (!all) return _answer(ServiceStatus::UNAVAILABLE);
        Fields answer;
        for (const auto& [id, value] : *all) answer.insert(answer.end(), {id, std::to_string(value)});
        _answer(ServiceStatus::OK, answer);
    }

    ServiceDatabase& _database;
    ServiceCounters& _counters;
    const ServiceRequest& _request;
    ServiceOutcome _outcome;
};

// Checks the leading fields against their maxima in order. Further fields are ignored, which lets
// SAVE check its level here and its device name separately.
bool _areNumbers(const Fields& fields, std::initializer_list<long> maxima) {
    if (fields.size() < maxima.size()) return false;
    size_t at = 0;
    for (const long maximum : maxima) {
        if (!ServiceFields::number(fields[at++], maximum)) return false;
    }
    return true;
}

}  // namespace

bool ServiceRequests::isWellFormed(ServiceCall call, const Fields& fields) {
    switch (call) {
        case ServiceCall::CREATE_ACCOUNT:
            return fields.size() == 1 && LobbyMessage::isValidPlayerName(fields[0]);
        case ServiceCall::SIGN_IN:
            return fields.size() == 2 && SecureToken::isValidId(fields[0]) &&
                   SecureToken::isValidId(fields[1]);
        case ServiceCall::USE_LINK_CODE:
            return fields.size() == 1 && LobbyMessage::isValidRoomCode(fields[0]);
        case ServiceCall::LINK_CODE:
        case ServiceCall::LIST_SAVES:
        case ServiceCall::LEADERBOARD:
            return fields.empty();
        case ServiceCall::SAVE_PART:
            return fields.size() == 1 && !fields[0].empty() &&
                   fields[0].size() <= ServiceLimits::SAVE_PART_BYTES;
        case ServiceCall::SAVE:
            return fields.size() == 2 && _areNumbers(fields, {MAX_LEVEL}) &&
                   fields[1].size() <= ServiceLimits::MAX_DEVICE_LENGTH &&
                   LobbyMessage::isValidPlayerName(fields[1]);
        case ServiceCall::LOAD_SAVE:
            return fields.size() == 1 && _areNumbers(fields, {LARGEST_SAVE_ID});
        case ServiceCall::REPORT_LEVEL:
            return fields.size() == 3 && _areNumbers(fields, {MAX_LEVEL, MAX_LEVEL, LONGEST_SECONDS});
        case ServiceCall::REPORT_ACHIEVEMENTS:
            // The count is checked first so that the loop can read pairs: three fields are refused
            // before fields[3] is touched. No fields at all is well formed.
            if (fields.size() % 2 != 0 || fields.size() / 2 > ServiceLimits::MAX_ACHIEVEMENTS) return false;
            for (size_t i = 0; i < fields.size(); i += 2) {
                if (!ServiceFields::isValidAchievementId(fields[i]) ||
                    !ServiceFields::number(fields[i + 1], MAX_ACHIEVEMENT_VALUE))
                    return false;
            }
            return true;
        default:
            return false;
    }
}

// Names the calls that sign a connection in; anything else, a newly added call included, needs an
// account.
bool ServiceRequests::needsAccount(ServiceCall call) {
    return call != ServiceCall::CREATE_ACCOUNT && call != ServiceCall::SIGN_IN &&
           call != ServiceCall::USE_LINK_CODE;
}

ServiceOutcome ServiceRequests::serve(ServiceStore& store, const ServiceRequest& request) {
    return Serving(store, request).serve();
}

}  // namespace lobby
