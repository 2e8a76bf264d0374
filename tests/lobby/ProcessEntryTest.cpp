// ProcessEntry: the directory's lines, as this version and the one before write them.
#include <gtest/gtest.h>

#include "lobby/ProcessEntry.h"

using lobby::Gate;
using lobby::ProcessEntry;

namespace {

const std::string ID = "0123456789abcdef0123456789abcdef";

}  // namespace

TEST(ProcessEntryTest, ALineSaysWhereEachKindOfPlayerGoesAndTheOlderFormHasNoWebSocketGate) {
    ProcessEntry entry;
    entry.id = ID;
    entry.host = "lobby-2.example";
    entry.port = 47632;
    entry.webSocketPort = 8080;
    entry.load = 3;
    entry.capacity = 10;
    const auto parsed = ProcessEntry::parse(ID, entry.serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->portFor(Gate::ENET), 47632);
    EXPECT_EQ(parsed->portFor(Gate::WEBSOCKET), 8080);
    EXPECT_TRUE(parsed->hasRoomFor(Gate::WEBSOCKET));

    // A process of the version before writes six fields: its players are reached over ENet only.
    const auto older = ProcessEntry::parse(ID, "lobby-1.example 47632 3 10 0 7");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->crossProcessMatches, 7);
    EXPECT_TRUE(older->hasRoomFor(Gate::ENET));
    EXPECT_FALSE(older->hasRoomFor(Gate::WEBSOCKET));

    for (const char* broken : {"lobby 47632 3 10 0 7 70000", "lobby 47632 3 10 0 7 -1", "lobby 47632 3 10"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(ProcessEntry::parse(ID, broken));
    }
}
