// ServiceCounters: the game services' counters in Redis: leaderboard, achievements, link codes, write limits.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lobby/RedisMatchBoard.h"
#include "lobby/services/CallPacing.h"

struct redisContext;

namespace lobby {

// The leaderboard is one sorted set of account ids (with the names in a hash beside it), each
// account's achievements a hash of id → value, a link code a key that expires, a write limit a
// counter per account and minute. Everything is shared by every service process. A call that finds
// Redis gone connects again once; one that still fails answers nothing.
//
// Calls block, for at most CALL_TIMEOUT and never past the deadline set for the request they serve
// (the services make them on threads of their own); after a failed connection a later try waits a
// little longer each time (RetryPacing).
class ServiceCounters {
public:
    static constexpr const char* PREFIX = "pyravel:services:";
    static constexpr auto CALL_TIMEOUT = std::chrono::milliseconds(1000);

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

    // Calls made from now on give up at this time.
    void setDeadline(ServiceClock::time_point deadline) { _deadline.setDeadline(deadline); }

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
    explicit ServiceCounters(RedisMatchBoard::Address address);
    struct Reply;
    // Connected (and on the right database) by end; false with nothing connected.
    bool _connect(ServiceClock::time_point end, std::string& error);
    void _disconnect();
    Reply _command(const std::vector<std::string>& arguments);
    Reply _send(const std::vector<std::string>& arguments, ServiceClock::time_point end);
    std::optional<std::vector<Row>> _rows(long first, long last);

    RedisMatchBoard::Address _address;
    redisContext* _context = nullptr;
    CallDeadline _deadline{CALL_TIMEOUT};
    RetryPacing _retries;
};

}  // namespace lobby
