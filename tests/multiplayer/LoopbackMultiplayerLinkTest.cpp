// The loopback link: seeded loss, duplication and reordering, reliable names, and disconnects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "multiplayer/LoopbackMultiplayerLink.h"

namespace {

// Numbered messages go from peer 0 to peer 1 over a simulated link, and the order in which they
// arrive shows what the link did to them. Messages are handed over during update(), so a test
// connects, sends and then advances time before it looks. The second test records connection
// callbacks as pairs of peer and state, to see who is told about an ending.
constexpr int NUM_MESSAGES = 200;

// Sends NUM_MESSAGES numbered messages from peer 0, one per 0.1 s, and returns the numbers as they
// arrived at peer 1 ("battleLost" for every tenth).
std::vector<int> deliveredOrder(const LoopbackConditions& conditions) {
    // A new link for each call starts its random sequence afresh, so equal conditions must give
    // equal results.
    LoopbackMultiplayerLink link(conditions);
    std::vector<int> delivered;
    link.getEndpoint(1).registerMessageReceiver(
        [&delivered](const std::string&, const std::vector<uint8_t>& data) {
            // Puts the number together from its low and high byte: 300 would travel as 44 and 1,
            // and 44 | 256 is 300 again.
            delivered.push_back(data[0] | data[1] << 8);
        });
    link.connect("a", "b");
    for (int i = 0; i < NUM_MESSAGES; ++i) {
        const std::vector<uint8_t> data = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        link.getEndpoint(0).sendMessageWithData(i % 10 == 0 ? "battleLost" : "battleUpdate", data);
        link.update(0.1f);
    }
    // One step longer than the longest hold time brings out the messages still held back.
    link.update(LoopbackMultiplayerLink::MAX_HOLD_TIME + 1.0f);
    return delivered;
}

}  // namespace

TEST(LoopbackMultiplayerLink, MistreatsMessagesRepeatablyAndSparesReliableNames) {
    LoopbackConditions clean;
    std::vector<int> all(NUM_MESSAGES);
    for (int i = 0; i < NUM_MESSAGES; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(deliveredOrder(clean), all);

    LoopbackConditions rough;
    rough.loss = 0.3;
    rough.duplicate = 0.2;
    rough.reorder = 3;
    rough.seed = 99;
    const std::vector<int> first = deliveredOrder(rough);
    EXPECT_EQ(deliveredOrder(rough), first);
    rough.seed = 100;
    EXPECT_NE(deliveredOrder(rough), first);

    std::vector<int> counts(NUM_MESSAGES, 0);
    int overtaken = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        counts[static_cast<size_t>(first[i])] += 1;
        // Distinct messages later in sending order that arrived before this one.
        std::set<int> later;
        for (size_t j = 0; j < i; ++j) {
            if (first[j] > first[i]) later.insert(first[j]);
        }
        EXPECT_LE(static_cast<int>(later.size()), rough.reorder) << "message " << first[i];
        overtaken += later.empty() ? 0 : 1;
    }
    EXPECT_GT(overtaken, 10);
    const int dropped = static_cast<int>(std::count(counts.begin(), counts.end(), 0));
    const int doubled = static_cast<int>(std::count(counts.begin(), counts.end(), 2));
    // The 180 unreliable messages at a loss of 0.3 make about 54 drops, well inside the bounds of
    // 33 and 100.
    EXPECT_GT(dropped, NUM_MESSAGES / 6);
    EXPECT_LT(dropped, NUM_MESSAGES / 2);
    EXPECT_GT(doubled, NUM_MESSAGES / 20);
    for (int i = 0; i < NUM_MESSAGES; i += 10) {
        // Exactly one arrival means the reliable name was spared both loss and duplication.
        EXPECT_EQ(counts[static_cast<size_t>(i)], 1) << "reliable message " << i;
    }
}

TEST(LoopbackMultiplayerLink, DisconnectTellsOnlyThePeerAndDropsWhatIsInFlight) {
    LoopbackMultiplayerLink link;
    std::vector<std::pair<int, bool>> events;
    int received = 0;
    for (int peer = 0; peer < 2; ++peer) {
        link.getEndpoint(peer).registerConnectionCallback(
            [&events, peer](bool connected, const std::string&) { events.emplace_back(peer, connected); });
    }
    link.getEndpoint(1).registerMessageReceiver(
        [&received](const std::string&, const std::vector<uint8_t>&) { ++received; });
    // Sent before connecting, so it must vanish instead of being kept for later.
    link.getEndpoint(0).sendMessageWithData("battleUpdate", {});
    link.update(1.0f);
    EXPECT_EQ(received, 0);

    link.connect("a", "b");
    link.getEndpoint(0).sendMessageWithData("battleUpdate", {});
    link.getEndpoint(0).disconnect();
    link.update(1.0f);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(link.getEndpoint(1).isConnected());
    // Peer 0 ended the connection itself, so there is no {0, false}.
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {1, false}}));

    events.clear();
    link.connect("a", "b");
    link.dropConnection();
    // No update() comes before this check, so the callbacks must already have run inside connect()
    // and dropConnection().
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {0, false}, {1, false}}))
        << "a network failure tells both peers";
}
