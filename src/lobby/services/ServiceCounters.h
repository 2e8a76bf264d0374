// ServiceCounters: the game services' counters in Redis: leaderboard, achievements, link codes, write limits.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lobby/RedisMatchBoard.h"

struct redisContext;

namespace lobby {

// The leaderboard is one sorted set of account ids (with the names in a hash beside it), each
// account's achievements a hash of id → value, a link code a key that expires, a write limit a
// counter per account and minute. Everything is shared by every service process. A call that finds
// Redis gone connects again once; one that still fails answers nothing.
class ServiceCounters {
public:
    static constexpr const char* PREFIX = "pyravel:services:";

    struct Row {
        int rank = 0;  // from 1
        std::string name;
        int level = 0;
    };
    struct Board {
        int ownRank = 0;  // 0: not on the board
        std::vector<Row> rows;
    };
    using Achievements = std::vector<std::pair<std::string, long>>;

    static std::unique_ptr<ServiceCounters> connect(const RedisMatchBoard::Address& address,
                                                    std::string& error);
    ~ServiceCounters();
    ServiceCounters(const ServiceCounters&) = delete;
    ServiceCounters& operator=(const ServiceCounters&) = delete;

    bool setName(const std::string& account, const std::string& name);
    // True while the account has made at most perMinute writes in this minute (this one counted).
    std::optional<bool> takeWrite(const std::string& account, int perMinute);
    // False when the code is in use.
    std::optional<bool> offerLinkCode(const std::string& code, const std::string& account, int seconds);
    // The account the code was for, once (empty when there is none).
    std::optional<std::string> takeLinkCode(const std::string& code);
    // The account's highest level, or -1 before its first report.
    std::optional<int> best(const std::string& account);
    // Keeps the higher of the stored and this level; earlier arrivals rank first among equals.
    bool raiseBest(const std::string& account, int level);
    // The top rows and, when the account is below them, its own row with its neighbours.
    std::optional<Board> board(const std::string& account, int top, int neighbours);
    // Keeps the higher value for each id (at most maxIds ids per account); answers all of them.
    std::optional<Achievements> mergeAchievements(const std::string& account, const Achievements& reported,
                                                  size_t maxIds);

private:
    explicit ServiceCounters(redisContext* context);
    struct Reply;
    Reply _command(const std::vector<std::string>& arguments);
    std::optional<std::vector<Row>> _rows(long first, long last);

    redisContext* _context;
};

}  // namespace lobby
