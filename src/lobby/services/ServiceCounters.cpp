// ServiceCounters: the game services' counters in Redis: leaderboard, achievements, link codes, write limits.
#include "lobby/services/ServiceCounters.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/base/Log.h"

namespace lobby {

namespace {

// A score is level * 2^32 + (2^32 - 1 - seconds since 1970 when it was reached): exact in a double,
// higher levels first, and among equal levels the one reached first.
constexpr double BAND = 4294967296.0;

// Level 3 reached at second 1700000000 scores 3 * 4294967296 + 2594967295 = 15479869183; reached a
// second later it scores one less and ranks below. The sum stays exact in a double for levels
// below 2^21, where it is under 2^53.
double _score(int level) {
    return level * BAND + (BAND - 1 - static_cast<double>(std::time(nullptr)));
}

// The time part is less than one BAND, so dividing and rounding down drops it: 15479869183 / BAND
// is about 3.6, which gives level 3.
int _levelOf(double score) {
    return static_cast<int>(std::floor(score / BAND));
}

// The shared prefix keeps these keys apart from others in the same Redis database: "board" becomes
// "pyravel:services:board".
std::string _key(const std::string& part) {
    return ServiceCounters::PREFIX + part;
}

// Keeps the higher value per id; a new id only while the account has fewer than ARGV[1].
constexpr const char* MERGE = R"lua(
local key, maxIds = KEYS[1], tonumber(ARGV[1])
for i = 2, #ARGV, 2 do
  local id, value = ARGV[i], tonumber(ARGV[i + 1])
  local current = redis.call('HGET', key, id)
  if current then
    if tonumber(current) < value then redis.call('HSET', key, id, value) end
  elseif redis.call('HLEN', key) < maxIds then
    redis.call('HSET', key, id, value)
  end
end
return redis.call('HGETALL', key)
)lua";

// The expiry is set by the first write alone, so the 60 seconds run from that write and later ones
// do not prolong them. As one script, no other client's command comes between the INCR and its
// EXPIRE.
constexpr const char* TAKE_WRITE = R"lua(
local count = redis.call('INCR', KEYS[1])
if count == 1 then redis.call('EXPIRE', KEYS[1], 60) end
return count
)lua";

}  // namespace

// Owns one hiredis answer and frees it. A null reply means that no answer came, so ok() has to be
// checked before the other accessors, which dereference it.
struct ServiceCounters::Reply {
    std::unique_ptr<redisReply, void (*)(void*)> reply{nullptr, freeReplyObject};

    // False both for no answer and for an error Redis sent back. _command connects again for the
    // first alone, since an error answer shows that the connection works.
    bool ok() const { return reply && reply->type != REDIS_REPLY_ERROR; }
    bool isNil() const { return reply->type == REDIS_REPLY_NIL; }
    std::string text() const {
        return reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS
                   ? std::string(reply->str, reply->len)
                   : std::string();
    }
    long long integer() const { return reply->type == REDIS_REPLY_INTEGER ? reply->integer : 0; }
    size_t size() const { return reply->type == REDIS_REPLY_ARRAY ? reply->elements : 0; }
    // Checks neither index nor type: callers stay below size(), and _rows looks for a nil element
    // first, as that has no string to copy.
    std::string at(size_t i) const { return std::string(reply->element[i]->str, reply->element[i]->len); }
};

// On failure the error text is set and the half-made object is destroyed; _connect has already
// released its context by then.
std::unique_ptr<ServiceCounters> ServiceCounters::connect(const RedisMatchBoard::Address& address,
                                                          std::string& error) {
    std::unique_ptr<ServiceCounters> counters(new ServiceCounters(address));
    if (!counters->_connect(ServiceClock::now() + CALL_TIMEOUT, error)) return nullptr;
    return counters;
}

ServiceCounters::ServiceCounters(RedisMatchBoard::Address address) : _address(std::move(address)) {}

ServiceCounters::~ServiceCounters() {
    _disconnect();
}

namespace {

// At least a millisecond, even once end has passed: a zero time-out would mean none at all.
timeval _timeval(ServiceClock::time_point end) {
    const int milliseconds = std::max(1, millisecondsUntil(end));
    // Split because the microseconds must stay below a million: 1500 ms becomes 1 s and 500000 µs.
    return timeval{milliseconds / 1000, (milliseconds % 1000) * 1000};
}

}  // namespace

// Expects _context to be null, as it is replaced without being freed; _command disconnects before
// it comes here.
bool ServiceCounters::_connect(ServiceClock::time_point end, std::string& error) {
    _context = redisConnectWithTimeout(_address.host.c_str(), _address.port, _timeval(end));
    // hiredis reports a failed connection through a context with err set, or null if it could not
    // allocate one. The first kind has to be freed too, which _disconnect does.
    if (!_context || _context->err) {
        error = "cannot reach Redis at " + _address.host + ":" + std::to_string(_address.port);
        _disconnect();
        return false;
    }
    // A new connection starts on database 0, so another one is selected after each connect. This
    // goes through _send because _command would itself try to connect.
    if (_address.database != 0 && !_send({"SELECT", std::to_string(_address.database)}, end).ok()) {
        error = "cannot select Redis database " + std::to_string(_address.database);
        _disconnect();
        return false;
    }
    return true;
}

// May be called repeatedly: the pointer is cleared, so the context is freed once and _command sees
// that it has to connect.
void ServiceCounters::_disconnect() {
    if (_context) redisFree(_context);
    _context = nullptr;
}

// Needs a connected _context. An empty Reply means the context can no longer be used, and the
// caller has to disconnect.
ServiceCounters::Reply ServiceCounters::_send(const std::vector<std::string>& arguments,
                                              ServiceClock::time_point end) {
    Reply reply;
    const timeval timeout = _timeval(end);
    // A Redis that stops answering fails the call by its end rather than hanging it.
    redisSetTimeout(_context, timeout);
    // Passing lengths with the pointers keeps an argument whole whatever it contains, such as a
    // name with spaces or a zero byte. The pointers borrow from arguments, which outlives this
    // blocking call.
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    reply.reply.reset(static_cast<redisReply*>(
        redisCommandArgv(_context, static_cast<int>(arguments.size()), pointers.data(), lengths.data())));
    return reply;
}

// Sends on the open connection, and at most once more on a new one. The end is fixed at the start,
// so both tries and the connecting share it: if the first try breaks after 300 of 1000 ms, 700 are
// left for the rest.
ServiceCounters::Reply ServiceCounters::_command(const std::vector<std::string>& arguments) {
    const ServiceClock::time_point end = _deadline.end();
    Reply reply;
    if (ServiceClock::now() >= end) {
        // The request's time is up: the connection stays as it is, for the next one.
        engine::log("pyravel-lobby: services: no time left for Redis");
        return reply;
    }
    bool broke = false;
    if (_context) {
        reply = _send(arguments, end);
        // Gone, or in an unknown state after a time-out.
        broke = !reply.reply;
        if (broke) _disconnect();
    }
    // A connection that broke is made again at once, while there is time; one that could not be
    // made is tried again once the pacing allows.
    if (!reply.reply && (broke || _retries.mayTry()) && ServiceClock::now() < end) {
        std::string error;
        if (_connect(end, error)) reply = _send(arguments, end);
        // Even an error answer counts as success here, because the pacing is about reaching Redis.
        // Otherwise the next try waits 100 ms, then 200, 400 and so on up to 2000.
        if (reply.reply) {
            _retries.succeeded();
        } else {
            _disconnect();
            _retries.failed();
        }
    }
    if (!reply.reply) engine::log("pyravel-lobby: services cannot reach Redis");
    return reply;
}

bool ServiceCounters::setName(const std::string& account, const std::string& name) {
    return _command({"HSET", _key("names"), account, name}).ok();
}

// Refused writes are counted as well: with perMinute 10 the eleventh call gets 11 and answers
// false. No value means that Redis gave no count, which the caller has to tell from a refusal.
std::optional<bool> ServiceCounters::takeWrite(const std::string& account, int perMinute) {
    const Reply reply = _command({"EVAL", TAKE_WRITE, "1", _key("writes:" + account)});
    if (!reply.ok()) return std::nullopt;
    return reply.integer() <= perMinute;
}

// NX makes checking and claiming the code one step, so two processes cannot both get the same
// code. Redis answers nil when the key exists, and EX lets an unused code lapse.
std::optional<bool> ServiceCounters::offerLinkCode(const std::string& code, const std::string& account,
                                                   int seconds) {
    const Reply reply = _command({"SET", _key("link:" + code), account, "EX", std::to_string(seconds), "NX"});
    if (!reply.ok()) return std::nullopt;
    return !reply.isNil();
}

// GETDEL reads and removes in one step, so of two devices sending the same code one gets the
// account and the other an empty string, as for an expired code.
std::optional<std::string> ServiceCounters::takeLinkCode(const std::string& code) {
    const Reply reply = _command({"GETDEL", _key("link:" + code)});
    if (!reply.ok()) return std::nullopt;
    return reply.isNil() ? std::string() : reply.text();
}

std::optional<int> ServiceCounters::best(const std::string& account) {
    const Reply reply = _command({"ZSCORE", _key("board"), account});
    if (!reply.ok()) return std::nullopt;
    if (reply.isNil()) return -1;
    return _levelOf(std::stod(reply.text()));
}

bool ServiceCounters::raiseBest(const std::string& account, int level) {
    // "%.0f" writes every digit without an exponent, so the stored score keeps its time part. The
    // largest int level gives 19 digits, well within the buffer.
    char score[32];
    std::snprintf(score, sizeof score, "%.0f", _score(level));
    // GT: only a higher score replaces the stored one, so a level reached again keeps its first time.
    return _command({"ZADD", _key("board"), "GT", score, account}).ok();
}

// Takes zero-based, inclusive positions. The ids come from the sorted set first and their names
// from the hash in a second call, matched by position; a range past the end of the board gives
// fewer rows.
std::optional<std::vector<ServiceCounters::Row>> ServiceCounters::_rows(long first, long last) {
    const Reply ranked =
        _command({"ZREVRANGE", _key("board"), std::to_string(first), std::to_string(last), "WITHSCORES"});
    if (!ranked.ok()) return std::nullopt;
    std::vector<Row> rows;
    std::vector<std::string> names{"HMGET", _key("names")};
    // The answer alternates id and score, so i / 2 counts rows: with first 10, i = 2 is the second
    // row, at rank 10 + 1 + 1 = 12.
    for (size_t i = 0; i + 1 < ranked.size(); i += 2) {
        rows.push_back({static_cast<int>(first + static_cast<long>(i / 2) + 1), "",
                        _levelOf(std::stod(ranked.at(i + 1)))});
        names.push_back(ranked.at(i));
    }
    // HMGET without any field is an error in Redis, so an empty range is answered before the names
    // are asked for.
    if (rows.empty()) return rows;
    const Reply named = _command(names);
    // HMGET answers one element per id, in the order asked, nil for an account without a name;
    // that row keeps its empty name.
    if (!named.ok() || named.size() != rows.size()) return std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (named.reply->element[i]->type == REDIS_REPLY_STRING) rows[i].name = named.at(i);
    }
    return rows;
}

// top has to be at least 1, since a last position of -1 means the end of the set to Redis. If one
// part fails, the whole board is given up.
std::optional<ServiceCounters::Board> ServiceCounters::board(const std::string& account, int top,
                                                             int neighbours) {
    const Reply rank = _command({"ZREVRANK", _key("board"), account});
    if (!rank.ok()) return std::nullopt;
    Board board;
    board.ownRank = rank.isNil() ? 0 : static_cast<int>(rank.integer()) + 1;
    auto rows = _rows(0, top - 1);
    if (!rows) return std::nullopt;
    board.rows = std::move(*rows);
    if (board.ownRank > top) {
        // Starting no earlier than position top avoids repeating a top row. With top 10, own rank
        // 12 and 2 neighbours, max(10, 9) to 13 gives ranks 11 to 14; with own rank 30 it gives 28
        // to 32, leaving a gap after rank 10.
        const long first = std::max<long>(top, board.ownRank - 1 - neighbours);
        auto around = _rows(first, board.ownRank - 1 + neighbours);
        if (!around) return std::nullopt;
        board.rows.insert(board.rows.end(), around->begin(), around->end());
    }
    return board;
}

// The script gets maxIds, then ids and values in turn, and merges them in one step, so reports
// from two devices do not overwrite each other. With a=5 stored and maxIds 1, reporting a=3 and
// b=7 leaves a=5 and drops b. An empty report just reads what is stored.
std::optional<ServiceCounters::Achievements> ServiceCounters::mergeAchievements(const std::string& account,
                                                                                const Achievements& reported,
                                                                                size_t maxIds) {
    std::vector<std::string> arguments{"EVAL", MERGE, "1", _key("achievements:" + account),
                                       std::to_string(maxIds)};
    for (const auto& [id, value] : reported) {
        arguments.push_back(id);
        arguments.push_back(std::to_string(value));
    }
    const Reply reply = _command(arguments);
    if (!reply.ok()) return std::nullopt;
    Achievements all;
    for (size_t i = 0; i + 1 < reply.size(); i += 2)
        all.emplace_back(reply.at(i), std::stol(reply.at(i + 1)));
    return all;
}

}  // namespace lobby
