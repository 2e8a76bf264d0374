// MatchBoard: pairing order, rooms, invitations and notes, the same table for the in-memory board
// and for the Redis board on a redis-server the test starts.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "lobby/MatchBoard.h"
#include "lobby/MemoryMatchBoard.h"
#include "lobby/RedisMatchBoard.h"
#include "lobby/SecureToken.h"
#include "support/RedisCommand.h"
#include "support/RedisServer.h"

using lobby::LobbyPlayer;
using lobby::MatchBoard;

namespace {

// Runs one table of behaviour tests against a match board kept in memory and one kept in Redis,
// chosen by the test parameter. The fixture starts a Redis server for the suite, and SetUp gives a
// test an emptied store and a fresh board, which the tests reach only through the MatchBoard
// interface. Waiting, rooms, names and invitations live in that board, so the order of calls
// within a test matters. Further tests drive the memory board with a hand-set clock, and the Redis
// board from several processes' boards at once.
enum class Backend { MEMORY, REDIS };

class MatchBoardTest : public testing::TestWithParam<Backend> {
protected:
    // One server lasts for the whole suite, so its keys outlive a single test; that is why SetUp
    // flushes them. A derived fixture inherits this and gets a server of its own.
    static void SetUpTestSuite() { _redis = std::make_unique<RedisServer>(); }
    static void TearDownTestSuite() { _redis.reset(); }

    void SetUp() override {
        // If the server did not start, the Redis cases fail here, while the memory cases still
        // run. The flush comes before the board is made, so it cannot wipe anything the new board
        // stores.
        if (GetParam() == Backend::REDIS) {
            ASSERT_TRUE(_redis->isRunning());
            redisCommandOrFail("FLUSHALL");
        }
        board = makeBoard(process);
        ASSERT_TRUE(board);
    }

    // Also called by tests that need a second process: boards made with different ids meet only in
    // the Redis store. A failed connection is reported and gives null, which the caller has to
    // check; ASSERT cannot be used here because it needs a void function.
    std::unique_ptr<MatchBoard> makeBoard(const std::string& id) {
        if (GetParam() == Backend::MEMORY) return std::make_unique<lobby::MemoryMatchBoard>(id);
        std::string error;
        auto made =
            lobby::RedisMatchBoard::connect(*lobby::RedisMatchBoard::parseUrl(_redis->url()), id, error);
        EXPECT_TRUE(made) << error;
        return made;
    }

    // The command serves as hiredis's format string, which splits it at spaces and reads % as a
    // placeholder. A value with spaces in it therefore needs redisCommandOnPort, which takes the
    // arguments one by one.
    static void redisCommandOrFail(const std::string& command) {
        redisContext* context = redisConnect("127.0.0.1", _redis->port());
        ASSERT_TRUE(context && !context->err);
        freeReplyObject(redisCommand(context, command.c_str()));
        redisFree(context);
    }
    // Each call draws a new id, so two calls with the same name give two different players. Keep
    // the returned value when the same player has to act again.
    LobbyPlayer player(const std::string& name, uint16_t level, const std::string& on = {}) {
        return LobbyPlayer{lobby::SecureToken::id(), on.empty() ? process : on, name, level};
    }

    std::string process = lobby::SecureToken::id();
    std::unique_ptr<MatchBoard> board;
    static std::unique_ptr<RedisServer> _redis;
};

std::unique_ptr<RedisServer> MatchBoardTest::_redis;

}  // namespace

// The rows pin the starting reach at 3 levels: 3 and 7 both wait, being 4 apart, while a newcomer
// at 5 takes the one at 8. In the top level row, 65533 + 3 would wrap to 0 in 16 bits, and the
// player at 65535 would be missed.
TEST_P(MatchBoardTest, QuickMatchTakesTheNearestLevelInReachThenTheLongestWaiting) {
    // The waiting players are out of each other's reach, so they all wait.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, uint16_t>> waiting;  // in order of arrival
        uint16_t level;
        const char* expected;  // nullptr: nobody in reach, so the newcomer waits too
    } cases[] = {
        {"empty queue", {}, 5, nullptr},
        {"nearest level", {{"a", 0}, {"b", 12}, {"c", 6}}, 5, "c"},
        {"same level", {{"a", 1}, {"b", 5}}, 5, "b"},
        {"nearest before longest waiting", {{"a", 3}, {"b", 8}}, 6, "b"},
        {"equal distance: the older above", {{"a", 7}, {"b", 3}}, 5, "a"},
        {"equal distance: the older below", {{"a", 3}, {"b", 7}}, 5, "a"},
        {"out of reach", {{"a", 10}}, 5, nullptr},
        {"just in reach", {{"a", 1}, {"b", 8}}, 5, "b"},
        {"top level", {{"a", 0}, {"b", 65535}}, 65533, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with an empty queue; otherwise players left waiting by the row before
        // could be matched in this one.
        SetUp();
        // Checks the row's own premise: waiting levels must be at least 4 apart, or two of them
        // would pair up before the newcomer arrives.
        for (const auto& [name, level] : c.waiting) ASSERT_FALSE(board->matchOrWait(player(name, level)));
        const auto opponent = board->matchOrWait(player("new", c.level));
        EXPECT_EQ(opponent ? opponent->name : "(none)", c.expected ? c.expected : "(none)");
    }
}

TEST_P(MatchBoardTest, PlayersWhoStopWaitingAreNotMatched) {
    const LobbyPlayer early = player("early", 5);
    ASSERT_FALSE(board->matchOrWait(early));
    board->stopWaiting(early);
    // Same level as the player who left, so a leftover queue entry would certainly be matched.
    ASSERT_FALSE(board->matchOrWait(player("late", 5)));
}

TEST_P(MatchBoardTest, NamesAreUniqueWhileOnline) {
    const LobbyPlayer ann = player("Ann", 1);
    EXPECT_TRUE(board->claimName(ann));
    EXPECT_FALSE(board->claimName(player("Ann", 2)));
    board->releaseName(player("Ann", 2));  // not the holder: changes nothing
    EXPECT_FALSE(board->claimName(player("Ann", 3)));
    // Released by the same player, whose level rose meanwhile.
    LobbyPlayer risen = ann;
    // The holder must be recognised by what a level change leaves alone. A board comparing the
    // whole stored record would refuse this release and keep the name taken.
    risen.level = 9;
    board->releaseName(risen);
    EXPECT_TRUE(board->claimName(player("Ann", 4)));
}

TEST_P(MatchBoardTest, RoomsOpenOnceAndCloseWhenTaken) {
    const LobbyPlayer owner = player("owner", 1);
    ASSERT_TRUE(board->openRoom("ABCDEFGH", owner));
    EXPECT_FALSE(board->openRoom("ABCDEFGH", player("other", 1)));
    EXPECT_FALSE(board->takeRoom("ABCDEFGJ"));
    // The call reports nothing; that the room can still be taken on the next line shows it was
    // left open.
    board->closeRoom("ABCDEFGH", player("other", 1));  // only the owner closes it
    const auto taken = board->takeRoom("ABCDEFGH");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, owner.id);
    EXPECT_FALSE(board->takeRoom("ABCDEFGH"));
    ASSERT_TRUE(board->openRoom("ABCDEFGK", owner));
    board->closeRoom("ABCDEFGK", owner);
    EXPECT_FALSE(board->takeRoom("ABCDEFGK"));
}

// Ann's count of open invitations goes 1, 2, then 1 after Bob withdraws, and 0 once she takes
// Cid's. Inviting an absent player or oneself gives no result.
TEST_P(MatchBoardTest, InvitationsReachOnlinePlayersAndAreTakenOldestFirst) {
    const LobbyPlayer ann = player("Ann", 1), bob = player("Bob", 2), cid = player("Cid", 3);
    for (const LobbyPlayer& p : {ann, bob, cid}) ASSERT_TRUE(board->claimName(p));
    EXPECT_FALSE(board->invite("Nobody", bob));
    EXPECT_FALSE(board->invite("Bob", bob));
    const auto first = board->invite("Ann", bob);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->invitee.id, ann.id);
    EXPECT_EQ(first->openInvitations, 1);
    EXPECT_EQ(board->invite("Ann", cid)->openInvitations, 2);
    EXPECT_EQ(board->openInvitations(ann), 2);
    // Bob gives up: his invitation is gone, Cid's stays.
    const auto withdrawn = board->withdrawInvitation(bob);
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ(withdrawn->openInvitations, 1);
    // A second withdrawal finds nothing, so it cannot lower Ann's count again.
    EXPECT_FALSE(board->withdrawInvitation(bob));
    const auto inviter = board->takeInvitation(ann);
    ASSERT_TRUE(inviter);
    EXPECT_EQ(inviter->id, cid.id);
    EXPECT_FALSE(board->takeInvitation(ann));
    EXPECT_EQ(board->openInvitations(ann), 0);
}

TEST_P(MatchBoardTest, NotesReachTheProcessTheyName) {
    lobby::LobbyNote note;
    note.kind = lobby::LobbyNote::Kind::RELAY;
    // A random id that belongs to no player here: delivery goes by the process given to post, not
    // by this target.
    note.target = lobby::SecureToken::id();
    note.from = player("Ann", 1);
    note.data = {1, 2, 3};
    board->post(process, note);
    const auto notes = board->collect();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].data, note.data);
    // Collecting also empties the box, so a note is handed over once.
    EXPECT_TRUE(board->collect().empty());
}

TEST(MemoryMatchBoardTest, ReachGrowsWhileWaitingAndARetryKeepsThePlace) {
    int64_t now = 0;
    // The board reads the time through this function, so the test moves the clock by setting now,
    // without sleeping.
    lobby::MemoryMatchBoard board("p", [&] { return now; });
    const auto player = [](const char* name, uint16_t level) {
        return LobbyPlayer{lobby::SecureToken::id(), "p", name, level};
    };
    const LobbyPlayer low = player("low", 1), high = player("high", 9);
    ASSERT_FALSE(board.matchOrWait(low));
    ASSERT_FALSE(board.matchOrWait(high));
    // Eight levels apart: in reach once the longer waiter has waited five growth steps.
    now = 5 * MatchBoard::REACH_GROWTH_MS - 1;
    // One millisecond short of the fifth step the reach is 3 + 4 = 7, below the gap of 8; the next
    // millisecond makes it 3 + 5 = 8. The flag marks a retry by a player already in the queue.
    EXPECT_FALSE(board.matchOrWait(high, true));
    now += 1;
    const auto opponent = board.matchOrWait(high, true);
    ASSERT_TRUE(opponent);
    EXPECT_EQ(opponent->id, low.id);
    EXPECT_FALSE(board.matchOrWait(low, true)) << "taken meanwhile: left alone, not queued again";
    // Level 1 is 0 from low and 8 from high, which is within the reach high had grown to, so this
    // also shows that both have left the queue.
    EXPECT_FALSE(board.matchOrWait(player("new", 1)));

    // A retry keeps the player's place: the older of two at equal distance still wins.
    lobby::MemoryMatchBoard fresh("p", [] { return int64_t(0); });
    const LobbyPlayer older = player("older", 3), younger = player("younger", 7);
    ASSERT_FALSE(fresh.matchOrWait(older));
    ASSERT_FALSE(fresh.matchOrWait(younger));
    ASSERT_FALSE(fresh.matchOrWait(older, true));
    // Both are 2 levels away from 5. Had the retry moved older to the back of the queue, younger
    // would be chosen.
    EXPECT_EQ(fresh.matchOrWait(player("new", 5))->id, older.id);
}

// The last argument names the variants, so a failure shows Memory or Redis instead of an index.
INSTANTIATE_TEST_SUITE_P(Backends, MatchBoardTest, testing::Values(Backend::MEMORY, Backend::REDIS),
                         [](const auto& info) { return info.param == Backend::MEMORY ? "Memory" : "Redis"; });

// What only a shared board can show: several processes at once.
class SharedMatchBoardTest : public MatchBoardTest {};

TEST_P(SharedMatchBoardTest, ConcurrentProcessesNeverMatchAPlayerTwice) {
    constexpr int PLAYERS_PER_PROCESS = 150;
    std::vector<std::pair<std::string, std::string>> pairs[2];
    std::thread processes[2];
    for (int p = 0; p < 2; ++p) {
        processes[p] = std::thread([&, p] {
            const std::string id = lobby::SecureToken::id();
            // Each thread has its own board, since a hiredis connection must not be shared between
            // threads. Results go to the thread's own list, read only after the join, so no lock
            // is needed.
            auto own = makeBoard(id);
            for (int i = 0; i < PLAYERS_PER_PROCESS; ++i) {
                const LobbyPlayer newcomer = player("p" + std::to_string(i), 4, id);
                if (const auto opponent = own->matchOrWait(newcomer))
                    pairs[p].emplace_back(newcomer.id, opponent->id);
            }
        });
    }
    for (auto& process : processes) process.join();
    std::set<std::string> matched;
    for (const auto& list : pairs) {
        for (const auto& [a, b] : list) {
            // insert returns false for an id already present, so a player in two pairs fails here,
            // whichever thread recorded them.
            EXPECT_TRUE(matched.insert(a).second);
            EXPECT_TRUE(matched.insert(b).second);
        }
    }
    // All of one level: any waiting player is taken by the next arrival, so nobody is left over.
    EXPECT_EQ(matched.size(), 2u * PLAYERS_PER_PROCESS);
}

TEST_P(SharedMatchBoardTest, WhatAGoneProcessLeftBehindIsSkipped) {
    const std::string goneProcess = lobby::SecureToken::id();
    // Asking also sends this process's own heartbeat, because the list of live processes is what
    // heartbeat returns.
    const auto listed = [&](const std::string& id) {
        lobby::ProcessEntry self;
        self.id = process;
        const auto live = board->heartbeat(self);
        return std::any_of(live.begin(), live.end(), [&](const auto& entry) { return entry.id == id; });
    };
    {
        auto gone = makeBoard(goneProcess);
        lobby::ProcessEntry entry;
        entry.id = goneProcess;
        entry.host = "127.0.0.1";
        entry.port = 4000;
        gone->heartbeat(entry);
        ASSERT_FALSE(gone->matchOrWait(player("ghost", 5, goneProcess)));
        ASSERT_TRUE(gone->openRoom("ABCDEFGH", player("ghost", 5, goneProcess)));
        ASSERT_TRUE(gone->claimName(player("Ghost", 5, goneProcess)));
    }
    // The board was destroyed at the end of the block, yet its process is still listed: closing a
    // board does not sign the process off.
    EXPECT_TRUE(listed(goneProcess));
    // As when its heartbeat runs out: its key expires and its line in the directory is past its time.
    const std::string prefix = lobby::RedisMatchBoard::PREFIX;
    redisCommandOrFail("DEL " + prefix + "alive:" + goneProcess);
    EXPECT_TRUE(redisCommandOnPort(_redis->port(),
                                   {"HSET", prefix + "directory", goneProcess, "1 127.0.0.1 4000 0 0 0 0"}));
    EXPECT_FALSE(listed(goneProcess));
    EXPECT_TRUE(listed(process));
    // The ghost waits at this same level, its room is open and its name was never released, so
    // each of the three checks would fail if the dead process still counted.
    EXPECT_FALSE(board->matchOrWait(player("new", 5)));
    EXPECT_FALSE(board->takeRoom("ABCDEFGH"));
    EXPECT_TRUE(board->claimName(player("Ghost", 1)));
}

// The separate fixture class allows this shorter list of backends; added to MatchBoardTest, these
// tests would run on the memory board too.
INSTANTIATE_TEST_SUITE_P(Backends, SharedMatchBoardTest, testing::Values(Backend::REDIS),
                         [](const auto&) { return "Redis"; });
