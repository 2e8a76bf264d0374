// The direct link over a poor line: connects through the seeded impairment relay, many at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "HostFixture.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using desktop::EnetMultiplayerLink;

// One side as the game drives it once connected: it proposes its seed every third of a second,
// first in the shop's seed agreement and then, once agreed, in the battle until the peer's battle
// starts too; the agreement fails when no proposal of the peer's came within its time limit.
struct Side {
    EventRecorder events;
    std::unique_ptr<EnetMultiplayerLink> link;
    Clock::time_point connectedAt{};
    Clock::time_point nextProposal{};
    bool agreed = false;
    bool failed = false;

    explicit Side(const char* name) : link(std::make_unique<EnetMultiplayerLink>(events.sink(), name)) {}

    void step(Clock::time_point now) {
        if (failed) return;
        const auto reports = events.named("mpConnected");
        if (reports.empty()) return;
        if (reports.front().a1 != "success" || reports.size() > 1) {
            failed = !agreed;
            return;
        }
        if (connectedAt == Clock::time_point{}) connectedAt = nextProposal = now;
        if (now >= nextProposal) {
            link->send("battleInit", {1, 2, 3, 4});
            nextProposal = now + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<float>(MultiplayerHandshake::RESEND_INTERVAL));
        }
        if (agreed) return;
        agreed = !events.named("mpReceiveMessage").empty();
        failed =
            !agreed && now - connectedAt > std::chrono::duration<float>(MultiplayerHandshake::TIME_LIMIT);
    }
};

struct Attempt {
    Side listening{"Anna"}, connecting{"Björn"};
    std::unique_ptr<ChildProcess> relay;

    bool isDone() const {
        return (listening.agreed && connecting.agreed) || listening.failed || connecting.failed;
    }
};

// Thirty per cent of the datagrams lost each way, with the delay, jitter, duplicates and
// reordering of the two-player runs' poor line; each attempt's line has a seed of its own, so a
// failure can be played again.
TEST(PoorLineConnectTest, EveryConnectOverALineThatLosesAThirdIsMadeAndAgreesOnASeed) {
    constexpr int ATTEMPTS = 20;
    std::vector<std::unique_ptr<Attempt>> attempts;
    for (int i = 0; i < ATTEMPTS; ++i) {
        auto attempt = std::make_unique<Attempt>();
        ASSERT_TRUE(attempt->listening.link->listen(0));
        attempt->relay = std::make_unique<ChildProcess>(std::vector<std::string>{
            UDP_IMPAIRMENT_RELAY_PROGRAM, "--target", std::to_string(attempt->listening.link->getLocalPort()),
            "--seed", std::to_string(1 + i), "--loss", "0.3", "--delay", "80", "--jitter", "30",
            "--duplicate", "0.05", "--reorder", "0.05"});
        const auto port = attempt->relay->readLine(std::chrono::seconds(10));
        ASSERT_TRUE(port) << "the relay did not start";
        ASSERT_TRUE(attempt->connecting.link->connect("127.0.0.1", std::stoi(*port)));
        attempts.push_back(std::move(attempt));
    }
    // The link's own connect deadline, the seed agreement's limit and room for a loaded machine.
    const auto deadline = Clock::now() + std::chrono::milliseconds(EnetMultiplayerLink::CONNECT_TIMEOUT_MS) +
                          std::chrono::seconds(15);
    const auto allDone = [&] {
        return std::all_of(attempts.begin(), attempts.end(), [](const auto& a) { return a->isDone(); });
    };
    while (!allDone() && Clock::now() < deadline) {
        for (auto& attempt : attempts) {
            attempt->listening.step(Clock::now());
            attempt->connecting.step(Clock::now());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string failedSeeds;
    for (int i = 0; i < ATTEMPTS; ++i) {
        const Attempt& attempt = *attempts[static_cast<size_t>(i)];
        if (!attempt.listening.agreed || !attempt.connecting.agreed)
            failedSeeds += " " + std::to_string(1 + i);
    }
    EXPECT_EQ(failedSeeds, "") << "the connects over the lines of these seeds failed";
}

}  // namespace
