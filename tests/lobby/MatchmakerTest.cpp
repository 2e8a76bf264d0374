// The matchmaker on the in-memory board, with notes held back until poll() as a busy lobby holds
// them: what a player hears when the notes of an ended match are still on their way.
#include <gtest/gtest.h>

#include <map>

#include "lobby/Matchmaker.h"
#include "lobby/MemoryMatchBoard.h"

namespace {

using lobby::LobbyMessage;
using lobby::MessageKind;

class MatchmakerTest : public testing::Test {
protected:
    MatchmakerTest()
        : _board("p"), _matchmaker(_board, "p", [this](const std::string& id, const LobbyMessage& message) {
              _heard[id].push_back(message);
          }) {}

    void join(const std::string& id) { ASSERT_FALSE(_matchmaker.join(id, id, 1)); }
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
    lobby::Matchmaker _matchmaker;
    std::map<std::string, std::vector<LobbyMessage>> _heard;
};

TEST_F(MatchmakerTest, ARelayFromAFormerPartnerNeverReachesTheNewMatch) {
    for (const char* id : {"ann", "bob", "cid"}) join(id);
    ask("ann", MessageKind::QUICK_MATCH);
    ask("bob", MessageKind::QUICK_MATCH);
    _matchmaker.poll();
    relay("ann", "from ann");
    // Before that relay is delivered, Bob ends the match and is paired with Cid.
    ask("bob", MessageKind::CANCEL);
    ask("cid", MessageKind::QUICK_MATCH);
    ask("bob", MessageKind::QUICK_MATCH);
    _matchmaker.poll();
    relay("cid", "from cid");
    _matchmaker.poll();
    EXPECT_EQ(relayed("bob"), std::vector<std::string>{"from cid"});
    relay("bob", "to cid");
    _matchmaker.poll();
    EXPECT_EQ(relayed("cid"), std::vector<std::string>{"to cid"});
    EXPECT_TRUE(relayed("ann").empty());
}

}  // namespace
