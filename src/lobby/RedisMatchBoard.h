// RedisMatchBoard: the shared state of several lobby processes, kept in Redis.
#pragma once

#include <memory>
#include <unordered_map>

#include "lobby/MatchBoard.h"

struct redisContext;

namespace lobby {

// Every decision that pairs players runs as one Lua script inside Redis, so it is atomic across
// processes. Notes travel by publish/subscribe on one channel per process. Each process renews a
// key with a short lifetime; a process whose key expired is gone, and what it left behind (queue
// entries, rooms, names, invitations) is skipped and cleared when met. Keys hold only ids this
// program made, room codes of the fixed alphabet and names in hexadecimal, all checked first.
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

    // redis://HOST[:PORT][/DB]; nothing for anything else.
    static std::optional<Address> parseUrl(const std::string& url);
    // Connected and subscribed, or nullptr with a message.
    static std::unique_ptr<RedisMatchBoard> connect(const Address& address, const std::string& process,
                                                    std::string& error);
    ~RedisMatchBoard() override;

    bool claimName(const LobbyPlayer& player) override;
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
    bool isProcessAlive(const std::string& process) override;
    void keepAlive() override;

private:
    RedisMatchBoard(redisContext* commands, redisContext* notes, std::string process);

    struct Reply;
    // Runs a command given as separate binary-safe arguments; throws when Redis fails, since a lobby
    // that has lost its shared state cannot pair anyone correctly.
    Reply _command(const std::vector<std::string>& arguments);
    // The same, but an error reply is returned rather than thrown.
    Reply _attempt(const std::vector<std::string>& arguments);
    Reply _script(const char* script, const std::vector<std::string>& arguments);
    std::optional<Invitation> _invitation(const Reply& reply);

    redisContext* _commands;
    redisContext* _notes;
    std::string _process;
    std::vector<LobbyNote> _localNotes;
    std::unordered_map<const char*, std::string> _digests;  // script → its SHA-1 in Redis
};

}  // namespace lobby
