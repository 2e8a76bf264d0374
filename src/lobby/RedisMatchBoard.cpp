// RedisMatchBoard: the shared state of several lobby processes, kept in Redis.
#include "lobby/RedisMatchBoard.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <utility>

#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

namespace {

// What every script starts with: the key prefix is the first argument, and an entry
// ("ID PROCESS LEVEL HEXNAME") counts only while its process renews its key.
constexpr const char* SCRIPT_HEAD = R"lua(
local P = ARGV[1]
local function idOf(entry) return string.match(entry, '^(%x+) ') end
local function alive(entry)
  local process = string.match(entry, '^%x+ (%x+) ')
  return process ~= nil and redis.call('EXISTS', P .. 'alive:' .. process) == 1
end
)lua";

// The claim fails only when the name is held by another id, that id is not the one being replaced
// (ARGV[4]), and the holder's process is still alive. Otherwise the entry is overwritten, so a
// player claiming their own name again simply refreshes what is stored, such as a new level.
constexpr const char* CLAIM_NAME = R"lua(
local key = P .. 'name:' .. ARGV[2]
local current = redis.call('GET', key)
if current and idOf(current) ~= idOf(ARGV[3]) and idOf(current) ~= ARGV[4] and alive(current) then
  return 0
end
redis.call('SET', key, ARGV[3])
return 1
)lua";

// The player's invitation list is deleted even if the name has passed to someone else by now.
// Inviters' "inviting:" keys are left alone: a later withdrawal still finds the invitee there and
// reports a count of 0.
constexpr const char* RELEASE_NAME = R"lua(
local key = P .. 'name:' .. ARGV[2]
local current = redis.call('GET', key)
-- By id: the level in the entry may have risen since the name was claimed.
if current and idOf(current) == ARGV[3] then redis.call('DEL', key) end
redis.call('DEL', P .. 'invites:' .. ARGV[3])
return 1
)lua";

// Scores are level * 2^32 + arrival, so one level's entries sort by arrival; Lua's own number
// formatting would round them, hence string.format. Arrival times (milliseconds, Redis's clock)
// are kept beside the queue for the reach.
constexpr const char* MATCH_OR_WAIT = R"lua(
local queue, since = P .. 'queue', P .. 'since'
local band = 4294967296
local me, level, retry = ARGV[2], tonumber(ARGV[3]), ARGV[4] == '1'
local baseReach, growth = tonumber(ARGV[5]), tonumber(ARGV[6])
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
local function score(n) return string.format('%.0f', n) end
local myScore, mySince
if retry then
  myScore = redis.call('ZSCORE', queue, me)
  if not myScore then return false end
  mySince = tonumber(redis.call('HGET', since, me)) or now
  redis.call('ZREM', queue, me)
else
  myScore = score(level * band + redis.call('INCR', P .. 'arrivals') % band)
  mySince = now
end
local function first(reply)
  if #reply == 0 then return nil end
  return {reply[1], tonumber(reply[2])}
end
local function oldestAt(l)
  return first(redis.call('ZRANGEBYSCORE', queue, score(l * band), score((l + 1) * band - 1),
                          'WITHSCORES', 'LIMIT', 0, 1))
end
local function distance(entry) return math.abs(math.floor(entry[2] / band) - level) end
for attempt = 1, 64 do
  local candidates = {}
  local above = first(redis.call('ZRANGEBYSCORE', queue, score(level * band), '+inf', 'WITHSCORES', 'LIMIT', 0, 1))
  if above then table.insert(candidates, above) end
  if not above or distance(above) ~= 0 then
    local below = first(redis.call('ZREVRANGEBYSCORE', queue, '(' .. score(level * band), '-inf',
                                   'WITHSCORES', 'LIMIT', 0, 1))
    if below then table.insert(candidates, oldestAt(math.floor(below[2] / band))) end
  end
  table.sort(candidates, function(a, b)
    if distance(a) ~= distance(b) then return distance(a) < distance(b) end
    return a[2] % band < b[2] % band
  end)
  local chosen, dead = nil, nil
  for _, candidate in ipairs(candidates) do
    if not alive(candidate[1]) then dead = candidate; break end
    local waited = now - math.min(mySince, tonumber(redis.call('HGET', since, candidate[1])) or now)
    if distance(candidate) <= baseReach + math.floor(waited / growth) then chosen = candidate; break end
  end
  if dead then
    redis.call('ZREM', queue, dead[1])
    redis.call('HDEL', since, dead[1])
  elseif chosen then
    redis.call('ZREM', queue, chosen[1])
    redis.call('HDEL', since, chosen[1])
    redis.call('HDEL', since, me)
    return chosen[1]
  else
    break
  end
end
redis.call('ZADD', queue, myScore, me)
redis.call('HSET', since, me, mySince)
return false
)lua";

// Reading and deleting in one script means that two players sending the same code cannot both get
// the room. A room whose owner's process is gone is deleted as well, but the taker is told there
// is none.
constexpr const char* TAKE_ROOM = R"lua(
local key = P .. 'room:' .. ARGV[2]
local owner = redis.call('GET', key)
if not owner then return false end
redis.call('DEL', key)
if alive(owner) then return owner end
return false
)lua";

// The stored entry must equal the owner's whole serialized text, so a late close does not remove a
// room that someone else has since opened under the same code.
constexpr const char* CLOSE_ROOM = R"lua(
local key = P .. 'room:' .. ARGV[2]
if redis.call('GET', key) == ARGV[3] then redis.call('DEL', key) end
return 1
)lua";

// Two records make an invitation: the inviter's entry at the end of the invitee's list, and one
// "inviting:" key for each inviter, naming the invitee. Inviting someone else overwrites that key
// but leaves the old list entry, which TAKE_INVITATION later skips. Inviting oneself, or a player
// whose process is gone, returns false, which reaches the caller as nil.
constexpr const char* INVITE = R"lua(
local invitee = redis.call('GET', P .. 'name:' .. ARGV[2])
if not invitee or not alive(invitee) or idOf(invitee) == ARGV[4] then return false end
local list = P .. 'invites:' .. idOf(invitee)
redis.call('RPUSH', list, ARGV[3])
redis.call('SET', P .. 'inviting:' .. ARGV[4], invitee)
return {invitee, redis.call('LLEN', list)}
)lua";

// Pops the oldest invitation first and accepts it only if the inviter's "inviting:" key still
// points at this invitee. If A invites B and then C, B's list still holds A, but the key names C,
// so B's take drops that entry and C's take gets A. Deleting the key on success also voids any
// duplicate of the same invitation further down the list.
constexpr const char* TAKE_INVITATION = R"lua(
local list = P .. 'invites:' .. ARGV[2]
while true do
  local inviter = redis.call('LPOP', list)
  if not inviter then return false end
  local key = P .. 'inviting:' .. idOf(inviter)
  local target = redis.call('GET', key)
  if target and idOf(target) == ARGV[2] and alive(inviter) then
    redis.call('DEL', key)
    return inviter
  end
end
)lua";

// Deleting the key is what cancels the invitation; LREM with count 0 then removes every list entry
// equal to the inviter's present text. Should an entry differ, because the level has changed
// since, it stays in the list and is counted, but TAKE_INVITATION passes over it for want of the
// key.
constexpr const char* WITHDRAW_INVITATION = R"lua(
local key = P .. 'inviting:' .. ARGV[3]
local invitee = redis.call('GET', key)
if not invitee then return false end
redis.call('DEL', key)
local list = P .. 'invites:' .. idOf(invitee)
redis.call('LREM', list, 0, ARGV[2])
return {invitee, redis.call('LLEN', list)}
)lua";

// The directory: one line a process with the time (Redis's clock, milliseconds) it counts as gone
// after; lines past it are dropped as they are read.
constexpr const char* HEARTBEAT = R"lua(
local directory = P .. 'directory'
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
local lifetime = tonumber(ARGV[4])
redis.call('SET', P .. 'alive:' .. ARGV[2], '1', 'PX', lifetime)
redis.call('HSET', directory, ARGV[2], string.format('%.0f', now + lifetime) .. ' ' .. ARGV[3])
local lines = redis.call('HGETALL', directory)
local live = {}
for i = 1, #lines, 2 do
  local until_ = tonumber(string.match(lines[i + 1], '^(%d+) '))
  if until_ and until_ >= now then
    table.insert(live, lines[i])
    table.insert(live, string.match(lines[i + 1], '^%d+ (.*)$'))
  else
    redis.call('HDEL', directory, lines[i])
  end
end
return live
)lua";

// Bounds one collect() so that a steady stream of notes cannot hold the calling thread. Both a
// parsed reply and a read from the socket use up a round; what is left waits for the next call.
constexpr int MAX_REPLIES_PER_COLLECT = 4096;

// A null context means that hiredis could not allocate one, hence the fallback text. The result is
// a copy, so it outlives the context.
std::string _reason(redisContext* context) {
    return context && context->err ? context->errstr : "out of memory";
}

}  // namespace

// Defined here so that the header needs no hiredis types. It owns the reply and frees it with
// hiredis's own function. _attempt() throws rather than return one without a reply, so the
// accessors use the pointer unchecked.
struct RedisMatchBoard::Reply {
    std::unique_ptr<redisReply, void (*)(void*)> reply{nullptr, freeReplyObject};

    bool isNil() const { return reply->type == REDIS_REPLY_NIL; }
    // Any other reply type, nil included, gives an empty string; callers that must tell nil apart
    // ask isNil() first. The length is passed along, so bytes after a zero byte are kept.
    std::string text() const {
        return reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS
                   ? std::string(reply->str, reply->len)
                   : std::string();
    }
    long long integer() const { return reply->type == REDIS_REPLY_INTEGER ? reply->integer : 0; }
};

std::optional<RedisMatchBoard::Address> RedisMatchBoard::parseUrl(const std::string& url) {
    static const std::regex FORM(R"(redis://([A-Za-z0-9.-]+)(?::([0-9]{1,5}))?(?:/([0-9]{1,2}))?/?)");
    std::smatch parts;
    if (!std::regex_match(url, parts, FORM)) return std::nullopt;
    Address address;
    address.host = parts[1];
    if (parts[2].matched) address.port = std::stoi(parts[2]);
    if (parts[3].matched) address.database = std::stoi(parts[3]);
    // Five digits can still go past the range: 70000 matches the pattern and is refused here, as
    // is port 0.
    if (address.port < 1 || address.port > 65535) return std::nullopt;
    return address;
}

std::unique_ptr<RedisMatchBoard> RedisMatchBoard::connect(const Address& address, const std::string& process,
                                                          std::string& error) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<RedisMatchBoard> board(new RedisMatchBoard(address, process));
    try {
        // A failure here does not cost the caller the board: it is returned unconnected, and later
        // commands try again. The error text is left untouched on success.
        board->_ensureConnected();
    } catch (const BoardFailure& failure) {
        error = failure.what();
    }
    return board;
}

RedisMatchBoard::RedisMatchBoard(Address address, std::string process)
    : _address(std::move(address)), _process(std::move(process)) {}

RedisMatchBoard::~RedisMatchBoard() {
    if (_commands) redisFree(_commands);
    if (_notes) redisFree(_notes);
}

void RedisMatchBoard::_ensureConnected() {
    if (_commands) return;
    // During the wait a call fails at once without touching the network, so an absent Redis does
    // not cost each call a connection time-out. The flag given to BoardFailure is true where the
    // connection is missing or broken, and false where Redis answered with an error.
    if (Clock::now() < _nextAttempt) throw BoardFailure("Redis is away", true);
    try {
        _connect();
    } catch (const BoardFailure&) {
        // A command that fails inside _connect() may already have disconnected through _attempt().
        // Testing the pointers avoids a second _disconnect(), which would double the wait twice
        // for one failure.
        if (_commands || _notes) _disconnect();
        throw;
    }
    // Reset only once the whole set-up has succeeded, so a Redis that accepts connections but
    // fails the first commands still meets growing waits.
    _retryWait = FIRST_RETRY;
    // Goes up with each successful connection, the first making it 1, so a caller that remembers
    // connectionEpoch() can tell that the board has reconnected.
    ++_epoch;
}

void RedisMatchBoard::_connect() {
    // The time-out counted in microseconds: 1000 ms becomes 1000000, which splits into 1 second
    // and 0 microseconds for the timeval.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::microseconds>(COMMAND_TIMEOUT).count();
    const timeval timeout{static_cast<time_t>(milliseconds / 1000000),
                          static_cast<suseconds_t>(milliseconds % 1000000)};
    // Two connections are needed because a subscribed one no longer takes ordinary commands:
    // _commands carries requests and their replies, _notes only the subscription.
    _commands = redisConnectWithTimeout(_address.host.c_str(), _address.port, timeout);
    _notes = redisConnectWithTimeout(_address.host.c_str(), _address.port, timeout);
    for (redisContext* context : {_commands, _notes}) {
        if (!context || context->err)
            throw BoardFailure("cannot reach Redis at " + _address.host + ":" +
                                   std::to_string(_address.port) + ": " + _reason(context),
                               true);
        // A Redis that stops answering fails the call rather than hanging it.
        redisSetTimeout(context, timeout);
    }
    // Scripts are loaded again: a Redis that restarted has forgotten them.
    _digests.clear();
    // This goes through _attempt(), which calls _ensureConnected() again; that returns at once
    // because _commands is already set, so there is no recursion.
    _command({"SELECT", std::to_string(_address.database)});
    // Announced at once: the others skip what a process not alive holds.
    _command(
        {"SET", std::string(PREFIX) + "alive:" + _process, "1", "PX", std::to_string(ALIVE_SECONDS * 1000)});
    // Must be spelled as in post(), which publishes to the same name.
    const std::string channel = std::string(PREFIX) + "notes:" + _process;
    const std::string database = std::to_string(_address.database);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"SELECT", database}, std::vector<std::string>{"SUBSCRIBE", channel}}) {
        std::vector<const char*> arguments;
        std::vector<size_t> lengths;
        for (const std::string& argument : command) {
            arguments.push_back(argument.c_str());
            lengths.push_back(argument.size());
        }
        // Each confirmation is read here, before collect() sees the connection, so that what
        // collect() reads afterwards is messages. _command() cannot be used, as it talks over
        // _commands.
        void* confirmation =
            redisCommandArgv(_notes, static_cast<int>(arguments.size()), arguments.data(), lengths.data());
        if (!confirmation) throw BoardFailure(command[0] + ": " + _reason(_notes), true);
        freeReplyObject(confirmation);
    }
}

// Both connections go together even if only one broke, since _ensureConnected() looks at _commands
// alone and would not replace a lost _notes by itself.
void RedisMatchBoard::_disconnect() {
    if (_commands) redisFree(_commands);
    if (_notes) redisFree(_notes);
    _commands = _notes = nullptr;
    // Notes posted within this process but not yet collected are dropped along with the
    // connection.
    _localNotes.clear();
    // The present wait is applied first and doubled for the next failure: 100, 200, 400, 800,
    // 1600, then 2000 ms from there on.
    _nextAttempt = Clock::now() + _retryWait;
    _retryWait = std::min<Clock::duration>(2 * _retryWait, LONGEST_RETRY);
}

RedisMatchBoard::Reply RedisMatchBoard::_attempt(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& argument : arguments) {
        // The pointers lead into the caller's strings, which outlive the call. With explicit
        // lengths, spaces or zero bytes in an argument cannot split it or cut it short.
        pointers.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    _ensureConnected();
    Reply reply;
    reply.reply.reset(static_cast<redisReply*>(
        redisCommandArgv(_commands, static_cast<int>(arguments.size()), pointers.data(), lengths.data())));
    // No reply at all means a time-out or a broken connection. A reply arriving late would be
    // taken for the answer to the next command, so the connection is dropped rather than used
    // again.
    if (!reply.reply) {
        // Copied before _disconnect() frees the context that holds the message.
        const std::string why = "Redis: " + _reason(_commands);
        _disconnect();
        throw BoardFailure(why, true);
    }
    return reply;
}

RedisMatchBoard::Reply RedisMatchBoard::_command(const std::vector<std::string>& arguments) {
    Reply reply = _attempt(arguments);
    // Redis answered, so the connection is still in step and is kept; only this call fails.
    if (reply.reply->type == REDIS_REPLY_ERROR)
        throw BoardFailure("Redis: " + std::string(reply.reply->str), false);
    return reply;
}

RedisMatchBoard::Reply RedisMatchBoard::_script(const char* script,
                                                const std::vector<std::string>& arguments) {
    // Scripts go to Redis once and are called by their digest after that; a Redis that restarted
    // has forgotten them and is told again.
    // Connected first: connecting anew forgets the digests.
    _ensureConnected();
    // The digest is kept under the script's address, not its text, so callers must pass one of the
    // constants above, whose addresses do not change.
    const auto load = [&] {
        return _digests[script] = _command({"SCRIPT", "LOAD", std::string(SCRIPT_HEAD) + script}).text();
    };
    const auto known = _digests.find(script);
    // The "0" tells Redis that no key names follow, so all the rest arrives in ARGV: PREFIX as
    // ARGV[1], and the caller's first argument as ARGV[2].
    std::vector<std::string> command = {"EVALSHA", known != _digests.end() ? known->second : load(), "0",
                                        PREFIX};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // _attempt() rather than _command(), because a NOSCRIPT error must be seen here, not thrown.
    Reply reply = _attempt(command);
    // NOSCRIPT means that the script did not run, so sending it a second time cannot apply its
    // effects twice. This covers scripts flushed while the connection stayed up.
    if (reply.reply->type == REDIS_REPLY_ERROR && std::string(reply.reply->str).rfind("NOSCRIPT", 0) == 0) {
        command[1] = load();
        reply = _attempt(command);
    }
    if (reply.reply->type == REDIS_REPLY_ERROR)
        throw BoardFailure("Redis: " + std::string(reply.reply->str), false);
    return reply;
}

bool RedisMatchBoard::claimName(const LobbyPlayer& player, const std::string& replacing) {
    return _script(CLAIM_NAME, {LobbyPlayer::toHex(player.name), player.serialize(), replacing}).integer() ==
           1;
}

void RedisMatchBoard::releaseName(const LobbyPlayer& player) {
    _script(RELEASE_NAME, {LobbyPlayer::toHex(player.name), player.id});
}

// The queue score is level * 2^32 + arrival: level 3, arrival 7 gives 12884901895. The nearest
// level wins, then the earlier arrival, if it lies within the base reach plus one level for each
// full growth period the longer waiter has waited; with base 2 and growth 5000 ms, 12 seconds
// allow 4 levels. A retry keeps its place, and gives nothing if the player is no longer queued,
// for instance because another player was just paired with them.
std::optional<LobbyPlayer> RedisMatchBoard::matchOrWait(const LobbyPlayer& player, bool retry) {
    const Reply reply =
        _script(MATCH_OR_WAIT, {player.serialize(), std::to_string(player.level), retry ? "1" : "0",
                                std::to_string(BASE_LEVEL_REACH), std::to_string(REACH_GROWTH_MS)});
    if (reply.isNil()) return std::nullopt;
    return LobbyPlayer::parse(reply.text());
}

void RedisMatchBoard::stopWaiting(const LobbyPlayer& player) {
    // The queue member is the serialized entry itself, so the player must be passed exactly as
    // when queued; another level would match nothing.
    _command({"ZREM", std::string(PREFIX) + "queue", player.serialize()});
    _command({"HDEL", std::string(PREFIX) + "since", player.serialize()});
}

bool RedisMatchBoard::openRoom(const std::string& code, const LobbyPlayer& owner) {
    if (!LobbyMessage::isValidRoomCode(code)) return false;
    // NX makes the test and the write one step: a code in use gives nil, hence false, and its
    // owner keeps it. The expiry, 900 seconds, clears rooms nobody takes or closes.
    const Reply reply = _command({"SET", std::string(PREFIX) + "room:" + code, owner.serialize(), "NX", "EX",
                                  std::to_string(ROOM_SECONDS)});
    return !reply.isNil();
}

std::optional<LobbyPlayer> RedisMatchBoard::takeRoom(const std::string& code) {
    if (!LobbyMessage::isValidRoomCode(code)) return std::nullopt;
    const Reply reply = _script(TAKE_ROOM, {code});
    if (reply.isNil()) return std::nullopt;
    return LobbyPlayer::parse(reply.text());
}

void RedisMatchBoard::closeRoom(const std::string& code, const LobbyPlayer& owner) {
    if (LobbyMessage::isValidRoomCode(code)) _script(CLOSE_ROOM, {code, owner.serialize()});
}

std::optional<MatchBoard::Invitation> RedisMatchBoard::_invitation(const Reply& reply) {
    // A script that returned false arrives as nil, not as an array, and so ends here as no
    // invitation. Otherwise the two elements are the invitee's entry and the length of their list.
    if (reply.reply->type != REDIS_REPLY_ARRAY || reply.reply->elements != 2) return std::nullopt;
    const redisReply* invitee = reply.reply->element[0];
    const redisReply* count = reply.reply->element[1];
    if (invitee->type != REDIS_REPLY_STRING || count->type != REDIS_REPLY_INTEGER) return std::nullopt;
    const auto player = LobbyPlayer::parse(std::string(invitee->str, invitee->len));
    if (!player) return std::nullopt;
    return Invitation{*player, static_cast<int>(count->integer)};
}

std::optional<MatchBoard::Invitation> RedisMatchBoard::invite(const std::string& inviteeName,
                                                              const LobbyPlayer& inviter) {
    // Checked before the name becomes part of a key. The script then finds the invitee by the same
    // hexadecimal form that claimName() stored.
    if (!LobbyMessage::isValidPlayerName(inviteeName)) return std::nullopt;
    return _invitation(_script(INVITE, {LobbyPlayer::toHex(inviteeName), inviter.serialize(), inviter.id}));
}

std::optional<LobbyPlayer> RedisMatchBoard::takeInvitation(const LobbyPlayer& invitee) {
    const Reply reply = _script(TAKE_INVITATION, {invitee.id});
    if (reply.isNil()) return std::nullopt;
    return LobbyPlayer::parse(reply.text());
}

std::optional<MatchBoard::Invitation> RedisMatchBoard::withdrawInvitation(const LobbyPlayer& inviter) {
    return _invitation(_script(WITHDRAW_INVITATION, {inviter.serialize(), inviter.id}));
}

int RedisMatchBoard::openInvitations(const LobbyPlayer& invitee) {
    // Counts list entries as they stand, including ones that takeInvitation() would skip because
    // the inviter has turned to someone else or their process is gone. A missing list counts as 0.
    return static_cast<int>(_command({"LLEN", std::string(PREFIX) + "invites:" + invitee.id}).integer());
}

void RedisMatchBoard::post(const std::string& process, const LobbyNote& note) {
    // Notes between players of this process need no round trip.
    if (process == _process) return _localNotes.push_back(note);
    // The id becomes part of a channel name, so a malformed one is dropped without an error.
    if (!SecureToken::isValidId(process)) return;
    // Publish/subscribe stores nothing: if the other process is not subscribed at this moment, the
    // note is lost, and the caller is not told.
    _command({"PUBLISH", std::string(PREFIX) + "notes:" + process, note.serialize()});
}

std::vector<LobbyNote> RedisMatchBoard::collect() {
    // Takes the local notes and leaves the member empty, so each is handed out once.
    std::vector<LobbyNote> notes = std::exchange(_localNotes, {});
    // Without a connection the local notes are still delivered; collect() does not try to connect,
    // which is left to the commands.
    if (!_notes) return notes;
    const auto broken = [this] {
        const std::string why = "Redis: " + _reason(_notes);
        _disconnect();
        return BoardFailure(why, true);
    };
    const auto take = [&](redisReply* reply) {
        // Subscribed, every reply is ["message", channel, payload].
        if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 &&
            reply->element[2]->type == REDIS_REPLY_STRING) {
            if (auto note = LobbyNote::parse(std::string(reply->element[2]->str, reply->element[2]->len)))
                notes.push_back(std::move(*note));
        }
        freeReplyObject(reply);
    };
    for (int round = 0; round < MAX_REPLIES_PER_COLLECT; ++round) {
        void* reply = nullptr;
        // Replies already buffered come first, since they may have arrived together with an
        // earlier read, and poll() would not report them. A null reply means that no complete one
        // is buffered yet.
        if (redisGetReplyFromReader(_notes, &reply) != REDIS_OK) throw broken();
        if (reply) {
            take(static_cast<redisReply*>(reply));
            continue;
        }
        pollfd descriptor{_notes->fd, POLLIN, 0};
        // A zero time-out makes this a mere look. Without it, redisBufferRead() would block until
        // data came or the time-out passed. A closed connection also counts as readable, and the
        // read then reports the failure.
        if (::poll(&descriptor, 1, 0) <= 0) break;
        if (redisBufferRead(_notes) != REDIS_OK) throw broken();
    }
    return notes;
}

int RedisMatchBoard::noteDescriptor() const {
    // The descriptor changes with each reconnection and is -1 while there is none, so a caller
    // that polls it must ask again rather than keep it.
    return _notes ? _notes->fd : -1;
}

std::vector<ProcessEntry> RedisMatchBoard::heartbeat(const ProcessEntry& self) {
    // The lifetime is 3000 ms, for both the "alive:" key and the directory line, so this must be
    // called more often than that, or the other processes treat this one's players and rooms as
    // gone.
    const Reply reply =
        _script(HEARTBEAT, {_process, self.serialize(), std::to_string(ALIVE_SECONDS * 1000)});
    std::vector<ProcessEntry> live;
    if (reply.reply->type != REDIS_REPLY_ARRAY) return live;
    // The script returns a flat list of id, line, id, line, with this process's own line among
    // them. A pair of the wrong type or one that does not parse is skipped, so a bad line does not
    // hide the others.
    for (size_t i = 0; i + 1 < reply.reply->elements; i += 2) {
        const redisReply* id = reply.reply->element[i];
        const redisReply* line = reply.reply->element[i + 1];
        if (id->type != REDIS_REPLY_STRING || line->type != REDIS_REPLY_STRING) continue;
        if (auto entry =
                ProcessEntry::parse(std::string(id->str, id->len), std::string(line->str, line->len)))
            live.push_back(std::move(*entry));
    }
    return live;
}

}  // namespace lobby
