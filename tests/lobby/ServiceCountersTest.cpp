// ServiceCounters against a real redis-server: the board's top rows and a player's neighbours below
// them, link codes that work once, and a Redis that stops answering.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "lobby/RedisMatchBoard.h"
#include "lobby/services/ServiceCounters.h"
#include "support/RedisCommand.h"
#include "support/RedisServer.h"

using lobby::ServiceCounters;

namespace {

// Brings back null when connecting fails: the EXPECT reports the error text but does not stop the
// test, so callers assert on the pointer before using it. The address from RedisServer must parse,
// as the result of parseUrl is dereferenced unchecked.
std::unique_ptr<ServiceCounters> connected(const RedisServer& redis) {
    std::string error;
    auto counters = ServiceCounters::connect(*lobby::RedisMatchBoard::parseUrl(redis.url()), error);
    EXPECT_TRUE(counters) << error;
    return counters;
}

}  // namespace

TEST(ServiceCountersTest, TheBoardShowsTheTopAndThePlayersNeighboursBelowIt) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto counters = connected(redis);
    ASSERT_TRUE(counters);
    // Account k has level 1000 - k: account 0 leads, account 104 is last of 105.
    for (int k = 0; k < 105; ++k) {
        const std::string account = "account" + std::to_string(k);
        ASSERT_TRUE(counters->setName(account, "Player " + std::to_string(k)));
        ASSERT_TRUE(counters->raiseBest(account, 1000 - k));
    }
    ASSERT_TRUE(counters->raiseBest("account103", 5));  // lower: kept as it was

    // Top 100 plus two neighbours on either side of rank 104. The window would be 102 to 106 but
    // ends at 105, the last account, which makes 100 + 4 = 104 rows.
    const auto below = counters->board("account103", 100, 2);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->ownRank, 104);
    ASSERT_EQ(below->rows.size(), 104u);  // the top 100, then 102 to 105
    EXPECT_EQ(below->rows[0].name, "Player 0");
    EXPECT_EQ(below->rows[0].level, 1000);
    EXPECT_EQ(below->rows[99].rank, 100);
    // Rank 101 is in neither part, so the ranks jump here: index 100 holds rank 102, and index 102
    // holds rank 104, the player asked for.
    EXPECT_EQ(below->rows[100].rank, 102);
    EXPECT_EQ(below->rows[102].name, "Player 103");
    // 1000 - 103 = 897, which also shows that the later raiseBest with 5 did not replace the
    // higher level.
    EXPECT_EQ(below->rows[102].level, 897);
    EXPECT_EQ(below->rows[103].rank, 105);

    // Rank 5 has its neighbours, 3 to 7, inside the top 100, so no row is added or repeated.
    const auto among = counters->board("account4", 100, 2);
    ASSERT_TRUE(among);
    EXPECT_EQ(among->ownRank, 5);
    EXPECT_EQ(among->rows.size(), 100u);
    EXPECT_EQ(counters->board("nobody", 100, 2)->ownRank, 0);
    EXPECT_EQ(counters->best("account4"), 996);
    EXPECT_EQ(counters->best("nobody"), -1);
}

TEST(ServiceCountersTest, ALinkCodeWorksOnceAndIsNeverHandedOutTwice) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto counters = connected(redis);
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->offerLinkCode("ABCDEFGH", "early", 600), true);
    // The refused offer must also leave the first one alone: the take below still yields "early".
    EXPECT_EQ(counters->offerLinkCode("ABCDEFGH", "late", 600), false);
    EXPECT_EQ(counters->takeLinkCode("ABCDEFGH"), "early");
    EXPECT_EQ(counters->takeLinkCode("ABCDEFGH"), "");
}

TEST(ServiceCountersTest, AStoppedRedisFailsACallInTimeAndIsUsedAgainOnceItAnswers) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto counters = connected(redis);
    ASSERT_TRUE(counters);
    ASSERT_TRUE(counters->raiseBest("ann", 7));
    ::kill(redis.pid(), SIGSTOP);
    const auto asked = std::chrono::steady_clock::now();
    // A stopped process keeps its sockets open, so the call is not refused or reset; it gets no
    // answer, and just its own time limit can end it.
    const auto stopped = counters->best("ann");
    // Measured before SIGCONT, so that waking the server does not count towards the wait.
    const auto waited = std::chrono::steady_clock::now() - asked;
    ::kill(redis.pid(), SIGCONT);
    EXPECT_EQ(stopped, std::nullopt);
    EXPECT_LT(waited, ServiceCounters::CALL_TIMEOUT + std::chrono::milliseconds(500));
    // The connection is made again once the pacing after the failure allows.
    std::optional<int> best;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!best && std::chrono::steady_clock::now() < deadline) {
        // Tries that come too early may still yield nothing, so the loop goes on until a value
        // arrives or five seconds have passed.
        std::this_thread::sleep_for(lobby::RetryPacing::FIRST_WAIT);
        best = counters->best("ann");
    }
    EXPECT_EQ(best, 7);
}

TEST(ServiceCountersTest, ARestartedRedisIsUsedOnTheDatabaseTheAddressNames) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    std::string error;
    auto counters = ServiceCounters::connect(*lobby::RedisMatchBoard::parseUrl(redis.url() + "/3"), error);
    ASSERT_TRUE(counters) << error;
    ASSERT_TRUE(redis.restart());
    // The first call finds the connection gone and makes it again, on database 3 as before.
    ASSERT_TRUE(counters->raiseBest("ann", 9));
    // Reading back through the same connection cannot tell which database was used; the direct
    // query below does that.
    EXPECT_EQ(counters->best("ann"), 9);
    std::vector<std::string> onFirstDatabase;
    // A new Redis connection starts on database 0. Had the reconnect left out the choice of
    // database 3, the score of "ann" would be found here.
    ASSERT_TRUE(redisCommandOnPort(
        redis.port(), {"ZSCORE", std::string(ServiceCounters::PREFIX) + "board", "ann"}, &onFirstDatabase));
    EXPECT_TRUE(onFirstDatabase.empty());
}
