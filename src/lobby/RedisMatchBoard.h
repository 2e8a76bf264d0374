// RedisMatchBoard: the shared state of several lobby processes, kept in Redis.
#pragma once

#include <chrono>
#include <memory>
#include <unordered_map>

#include "lobby/MatchBoard.h"

struct redisContext;

namespace lobby {

// Every decision that pairs players runs as one Lua script inside Redis, so it is atomic across
// processes. Notes travel by publish/subscribe on one channel per process. Each process renews a
// key with a short lifetime and its line in the directory; a process whose key expired is gone, and
// what it left behind (queue entries, rooms, names, invitations) is skipped and cleared when met.
// Keys hold only ids this program made, room codes of the fixed alphabet and names in hexadecimal,
// all checked first.
//
// Redis may go away, stop answering or refuse writes at any time: every command has a time-out,
// a broken connection is dropped and made again on a later call (waiting longer after each failed
// try), and each of these throws BoardFailure for the one call that met it. Calls block, so the
// lobby makes them on a thread of their own (BoardWorker).
class RedisMatchBoard : public MatchBoard {
public:
    struct Address {
        std::string host;
        int port = 6379;
        int database = 0;
    };
    static constexpr const char* PREFIX = "pyravel:lobby:";
    static constexpr int ALIVE_SECONDS = 3;
    static constexpr int ROOM_SECONDS = 900;
    static constexpr auto COMMAND_TIMEOUT = std::chrono::milliseconds(1000);
    static constexpr auto FIRST_RETRY = std::chrono::milliseconds(100);
    static constexpr auto LONGEST_RETRY = std::chrono::milliseconds(2000);

    // redis://HOST[:PORT][/DB]; nothing for anything else.
    static std::optional<Address> parseUrl(const std::string& url);
    // A board that connects at once when it can; when not, error says why and it tries again on
    // later calls.
    static std::unique_ptr<RedisMatchBoard> connect(const Address& address, const std::string& process,
                                                    std::string& error);
    ~RedisMatchBoard() override;
    RedisMatchBoard(const RedisMatchBoard&) = delete;
    RedisMatchBoard& operator=(const RedisMatchBoard&) = delete;

    bool claimName(const LobbyPlayer& player, const std::string& replacing = {}) override;
    void releaseName(const LobbyPlayer& player) override;
    std::optional<LobbyPlayer> matchOrWait(const LobbyPlayer& player, bool retry = false) override;
    void stopWaiting(const LobbyPlayer& player) override;
    bool openRoom(const std::string& code, const LobbyPlayer& owner) override;
    std::optional<LobbyPlayer> takeRoom(const std::string& code) override;
    void closeRoom(const std::string& code, const LobbyPlayer& owner) override;
    std::optional<Invitation> invite(const std::string& inviteeName, const LobbyPlayer& inviter) override;
    std::optional<LobbyPlayer> takeInvitation(const LobbyPlayer& invitee) override;
    std::optional<Invitation> withdrawInvitation(const LobbyPlayer& inviter) override;
    int openInvitations(const LobbyPlayer& invitee) override;
    void post(const std::string& process, const LobbyNote& note) override;
    std::vector<LobbyNote> collect() override;
    int noteDescriptor() const override;
    std::vector<ProcessEntry> heartbeat(const ProcessEntry& self) override;
    int connectionEpoch() const override { return _epoch; }

private:
    using Clock = std::chrono::steady_clock;
    RedisMatchBoard(Address address, std::string process);

    struct Reply;
    // Connected, or throws (trying again only once the wait after the last failure is over).
    void _ensureConnected();
    void _connect();
    void _disconnect();
    // Runs a command given as separate binary-safe arguments; throws when Redis fails.
    Reply _command(const std::vector<std::string>& arguments);
    // The same, but an error reply is returned rather than thrown.
    Reply _attempt(const std::vector<std::string>& arguments);
    Reply _script(const char* script, const std::vector<std::string>& arguments);
    std::optional<Invitation> _invitation(const Reply& reply);

    Address _address;
    redisContext* _commands = nullptr;
    redisContext* _notes = nullptr;
    std::string _process;
    int _epoch = 0;
    Clock::time_point _nextAttempt{};
    Clock::duration _retryWait = FIRST_RETRY;
    std::vector<LobbyNote> _localNotes;
    std::unordered_map<const char*, std::string> _digests;  // script → its SHA-1 in Redis
};

}  // namespace lobby
