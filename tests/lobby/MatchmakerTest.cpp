// The matchmaker on the in-memory board, with the board's answers run at poll() as the lobby runs
// them: what a player hears when the messages of an ended match cross the next one.
#include <gtest/gtest.h>

#include <map>

#include "lobby/BoardWorker.h"
#include "lobby/Matchmaker.h"
#include "lobby/MemoryMatchBoard.h"

namespace {

using lobby::LobbyMessage;
using lobby::MessageKind;

class MatchmakerTest : public testing::Test {
protected:
    MatchmakerTest()
        : _board("p"),
          _worker(_board, false),
          _matchmaker(
              _worker,
              [] {
                  lobby::ProcessEntry self;
                  self.id = "p";
                  return self;
              }(),
              [this](const std::string& id, const LobbyMessage& message) { _heard[id].push_back(message); },
              [](const std::string& id, const char*) { ADD_FAILURE() << id << " let go"; }) {}

    void join(const std::string& id) {
        ASSERT_FALSE(_matchmaker.join(id, id, 1, {}));
        _matchmaker.poll();
    }
    void ask(const std::string& id, MessageKind kind) {
        ASSERT_TRUE(_matchmaker.handle(id, LobbyMessage::make(kind)));
    }
    void relay(const std::string& id, const std::string& text) {
        ASSERT_TRUE(_matchmaker.handle(id, LobbyMessage::relay({text.begin(), text.end()})));
    }
    std::vector<std::string> relayed(const std::string& id) {
        std::vector<std::string> texts;
        for (const LobbyMessage& message : _heard[id]) {
            if (message.kind == MessageKind::RELAY)
                texts.emplace_back(message.data.begin(), message.data.end());
        }
        return texts;
    }

    lobby::MemoryMatchBoard _board;
    lobby::BoardWorker _worker;
    lobby::Matchmaker _matchmaker;
    std::map<std::string, std::vector<LobbyMessage>> _heard;
};

TEST_F(MatchmakerTest, ARelayFromAFormerPartnerNeverReachesTheNewMatch) {
    for (const char* id : {"ann", "bob", "cid"}) join(id);
    ask("ann", MessageKind::QUICK_MATCH);
    ask("bob", MessageKind::QUICK_MATCH);
    _matchmaker.poll();
    relay("ann", "from ann");
    // Bob ends the match and is paired with Cid, all before the board's answers are run.
    ask("bob", MessageKind::CANCEL);
    ask("cid", MessageKind::QUICK_MATCH);
    ask("bob", MessageKind::QUICK_MATCH);
    relay("ann", "late from ann");
    _matchmaker.poll();
    relay("ann", "later from ann");
    relay("cid", "from cid");
    _matchmaker.poll();
    EXPECT_EQ(relayed("bob"), (std::vector<std::string>{"from ann", "from cid"}));
    relay("bob", "to cid");
    _matchmaker.poll();
    EXPECT_EQ(relayed("cid"), std::vector<std::string>{"to cid"});
    EXPECT_TRUE(relayed("ann").empty());
}

}  // namespace
