// The game services on real pyravel-lobby processes sharing a PostgreSQL and a redis-server (all started
// by the test): accounts linked across devices, saved games, the leaderboard, achievements, and
// clients that try what they should not.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>

#include "lobby/LobbyTestSupport.h"
#include "lobby/protocol/ServiceCall.h"
#include "lobby/services/GameServices.h"
#include "support/ChildProcess.h"
#include "support/PostgresServer.h"
#include "support/RedisServer.h"

using lobby::ServiceCall;
using lobby::ServiceFields;
using lobby::ServiceLimits;
using lobby::ServiceStatus;

namespace {

// One pyravel-lobby process serving the game services.
class ServiceProcess {
public:
    ServiceProcess(const std::string& redisUrl, const std::string& databaseUrl)
        : _process({PYRAVEL_LOBBY_PROGRAM, "--bind", "127.0.0.1", "--port", "0", "--redis", redisUrl,
                    "--database", databaseUrl}) {
        const auto line = _process.readLine(std::chrono::seconds(20));
        if (line && line->rfind("listening on ", 0) == 0) _port = std::stoi(line->substr(13));
    }
    int port() const { return _port; }

private:
    ChildProcess _process;
    int _port = 0;
};

struct Answer {
    ServiceStatus status = ServiceStatus::MALFORMED;
    std::vector<std::string> fields;
};

// One device's connection to the services: asks and reads the answer to that call.
class Device {
public:
    lobby::LobbyClient client;

    explicit Device(int port) { EXPECT_TRUE(client.connect("127.0.0.1", port, lobbytest::WAIT_MS)); }

    void send(ServiceCall call, const std::vector<std::string>& fields) {
        client.send(ServiceFields::request(call, fields));
        client.flush();
    }
    // The answer to the call; the leaderboard's rows, which come in parts before it, follow its fields.
    std::optional<Answer> answer(ServiceCall call, int waitMs = lobbytest::WAIT_MS) {
        std::vector<std::string> rows;
        auto message = client.receive(waitMs);
        while (message && message->number == uint16_t(ServiceCall::LEADERBOARD_PART)) {
            const auto part = ServiceFields::decode(message->data);
            if (part) rows.insert(rows.end(), part->begin(), part->end());
            message = client.receive(waitMs);
        }
        EXPECT_TRUE(message) << "no answer to call " << int(call);
        if (!message) return std::nullopt;
        EXPECT_EQ(int(message->kind), int(lobby::MessageKind::SERVICE_ANSWER));
        EXPECT_EQ(message->number, uint16_t(call));
        const auto fields = ServiceFields::decode(message->data);
        EXPECT_TRUE(fields);
        if (message->number != uint16_t(call) || !fields) return std::nullopt;
        Answer answer{ServiceStatus(message->level), *fields};
        answer.fields.insert(answer.fields.end(), rows.begin(), rows.end());
        return answer;
    }
    Answer ask(ServiceCall call, const std::vector<std::string>& fields = {}) {
        send(call, fields);
        return answer(call).value_or(Answer{});
    }
    // account and secret
    std::pair<std::string, std::string> createAccount(const std::string& name) {
        const Answer created = ask(ServiceCall::CREATE_ACCOUNT, {name});
        EXPECT_EQ(created.status, ServiceStatus::OK);
        EXPECT_EQ(created.fields.size(), 2u);
        return created.fields.size() == 2 ? std::pair(created.fields[0], created.fields[1])
                                          : std::pair<std::string, std::string>();
    }
    Answer save(const std::string& store, int level, const std::string& device) {
        for (size_t at = 0; at < store.size(); at += ServiceLimits::SAVE_PART_BYTES)
            send(ServiceCall::SAVE_PART, {store.substr(at, ServiceLimits::SAVE_PART_BYTES)});
        return ask(ServiceCall::SAVE, {std::to_string(level), device});
    }
    // The saved game's bytes as the service sends them back, or nothing when refused.
    std::optional<std::string> load(const std::string& id) {
        send(ServiceCall::LOAD_SAVE, {id});
        std::string store;
        while (const auto message = client.receive(lobbytest::WAIT_MS)) {
            const auto fields = ServiceFields::decode(message->data);
            if (!fields) return std::nullopt;
            if (message->number == uint16_t(ServiceCall::SAVE_PART) && fields->size() == 1) {
                store += (*fields)[0];
                continue;
            }
            if (message->number == uint16_t(ServiceCall::LOAD_SAVE) &&
                ServiceStatus(message->level) == ServiceStatus::OK)
                return store;
            return std::nullopt;
        }
        return std::nullopt;
    }
    bool isLetGo(int waitMs = lobbytest::WAIT_MS) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (client.isConnected() && std::chrono::steady_clock::now() < deadline) client.receive(20);
        return !client.isConnected();
    }
};

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redis.isRunning());
        ASSERT_TRUE(postgres.isRunning());
        east = std::make_unique<ServiceProcess>(redis.url(), postgres.url());
        west = std::make_unique<ServiceProcess>(redis.url(), postgres.url());
        ASSERT_NE(east->port(), 0);
        ASSERT_NE(west->port(), 0);
    }

    RedisServer redis;
    PostgresServer postgres;
    std::unique_ptr<ServiceProcess> east;
    std::unique_ptr<ServiceProcess> west;
};

}  // namespace

TEST_F(GameServicesTest, ADeviceLinkedByACodeLoadsTheOtherDevicesSaveAndNobodyElseCan) {
    Device desk(east->port());
    const auto [account, deskSecret] = desk.createAccount("Ann");
    const std::string store = randomBytes(ServiceLimits::MAX_SAVE_BYTES, 1);
    const Answer saved = desk.save(store, 7, "desk");
    ASSERT_EQ(saved.status, ServiceStatus::OK);
    const Answer code = desk.ask(ServiceCall::LINK_CODE);
    ASSERT_EQ(code.status, ServiceStatus::OK);
    ASSERT_TRUE(lobby::LobbyMessage::isValidRoomCode(code.fields.at(0)));

    // The other device is served by the other process and gets a secret of its own.
    Device laptop(west->port());
    const Answer linked = laptop.ask(ServiceCall::USE_LINK_CODE, {code.fields[0]});
    ASSERT_EQ(linked.status, ServiceStatus::OK);
    EXPECT_EQ(linked.fields.at(0), account);
    EXPECT_NE(linked.fields.at(1), deskSecret);
    EXPECT_EQ(linked.fields.at(2), "Ann");
    const Answer listed = laptop.ask(ServiceCall::LIST_SAVES);
    ASSERT_EQ(listed.status, ServiceStatus::OK);
    ASSERT_EQ(listed.fields.size(), 4u);
    EXPECT_EQ(listed.fields[0], saved.fields.at(0));
    EXPECT_EQ(listed.fields[1], "7");
    EXPECT_EQ(listed.fields[3], "desk");
    EXPECT_EQ(laptop.load(listed.fields[0]), store);

    // Single use: the code is gone once used.
    Device thief(east->port());
    EXPECT_EQ(thief.ask(ServiceCall::USE_LINK_CODE, {code.fields[0]}).status, ServiceStatus::DENIED);
    // Both devices' secrets sign in, on either process; a wrong one does not.
    for (const auto& [port, secret] :
         {std::pair(east->port(), deskSecret), std::pair(west->port(), linked.fields[1])}) {
        Device again(port);
        const Answer signedIn = again.ask(ServiceCall::SIGN_IN, {account, secret});
        EXPECT_EQ(signedIn.status, ServiceStatus::OK);
        EXPECT_EQ(signedIn.fields, std::vector<std::string>{"Ann"});
    }
    Device guesser(west->port());
    EXPECT_EQ(guesser.ask(ServiceCall::SIGN_IN, {account, std::string(32, 'a')}).status,
              ServiceStatus::DENIED);
    EXPECT_EQ(guesser.ask(ServiceCall::LIST_SAVES).status, ServiceStatus::SIGN_IN_FIRST);

    // Another account sees none of it, even by the saved game's id.
    Device other(west->port());
    other.createAccount("Bob");
    EXPECT_EQ(other.ask(ServiceCall::LIST_SAVES).fields.size(), 0u);
    EXPECT_EQ(other.load(saved.fields[0]), std::nullopt);

    // The three newest are kept, newest first.
    for (int level = 8; level <= 10; ++level)
        ASSERT_EQ(laptop.save(randomBytes(100, level), level, "laptop").status, ServiceStatus::OK);
    const Answer kept = desk.ask(ServiceCall::LIST_SAVES);
    ASSERT_EQ(kept.fields.size(), 12u);
    EXPECT_EQ(kept.fields[1], "10");
    EXPECT_EQ(kept.fields[5], "9");
    EXPECT_EQ(kept.fields[9], "8");
}

TEST_F(GameServicesTest, AchievementsMergeAcrossDevicesByTheHigherValue) {
    Device desk(east->port());
    const auto [account, secret] = desk.createAccount("Ann");
    ASSERT_EQ(desk.ask(ServiceCall::REPORT_ACHIEVEMENTS, {"first_kill", "1", "200_ice_kills", "150"}).status,
              ServiceStatus::OK);
    Device laptop(west->port());
    ASSERT_EQ(laptop.ask(ServiceCall::SIGN_IN, {account, secret}).status, ServiceStatus::OK);
    Answer merged = laptop.ask(ServiceCall::REPORT_ACHIEVEMENTS, {"200_ice_kills", "90", "500_kills", "320"});
    ASSERT_EQ(merged.status, ServiceStatus::OK);
    std::map<std::string, std::string> values;
    for (size_t i = 0; i + 1 < merged.fields.size(); i += 2) values[merged.fields[i]] = merged.fields[i + 1];
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"first_kill", "1"}, {"200_ice_kills", "150"}, {"500_kills", "320"}}));
    // Asking with nothing to report reads the same.
    EXPECT_EQ(desk.ask(ServiceCall::REPORT_ACHIEVEMENTS).fields.size(), 6u);
}

TEST_F(GameServicesTest, ThreeAccountsRankByLevelAndImplausibleReportsAreRefused) {
    const int minute = 60;
    Device ann(east->port()), bob(west->port()), cid(east->port());
    ann.createAccount("Ann");
    bob.createAccount("Bob");
    cid.createAccount("Cid");
    // The first report is where an account starts; later ones rise by one per won battle at most.
    EXPECT_EQ(ann.ask(ServiceCall::REPORT_LEVEL, {"12", "0", "0"}).status, ServiceStatus::OK);
    EXPECT_EQ(bob.ask(ServiceCall::REPORT_LEVEL, {"30", "0", "0"}).status, ServiceStatus::OK);
    EXPECT_EQ(cid.ask(ServiceCall::REPORT_LEVEL, {"20", "0", "0"}).status, ServiceStatus::OK);
    const struct {
        const char* what;
        std::vector<std::string> report;
        ServiceStatus status;
    } reports[] = {
        {"two levels for one battle", {"22", "1", std::to_string(minute)}, ServiceStatus::IMPLAUSIBLE},
        {"a battle faster than a battle can be", {"21", "1", "10"}, ServiceStatus::IMPLAUSIBLE},
        {"three battles, three levels", {"23", "3", std::to_string(3 * minute)}, ServiceStatus::OK},
        {"a level already passed", {"5", "0", "0"}, ServiceStatus::OK},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.what);
        EXPECT_EQ(cid.ask(ServiceCall::REPORT_LEVEL, report.report).status, report.status);
    }
    const Answer board = ann.ask(ServiceCall::LEADERBOARD);
    ASSERT_EQ(board.status, ServiceStatus::OK);
    EXPECT_EQ(board.fields,
              (std::vector<std::string>{"3", "1", "Bob", "30", "2", "Cid", "23", "3", "Ann", "12"}));
}

TEST_F(GameServicesTest, TheWholeTopHundredArrivesWithThePlayersOwnPlaceBelowIt) {
    // Names of the longest kind, so that the rows need several messages.
    for (int k = 0; k < 101; ++k) {
        Device player(k % 2 ? east->port() : west->port());
        char name[40];
        std::snprintf(name, sizeof name, "%03d-%s", k, std::string(28, 'x').c_str());
        player.createAccount(name);
        ASSERT_EQ(player.ask(ServiceCall::REPORT_LEVEL, {std::to_string(500 - k), "0", "0"}).status,
                  ServiceStatus::OK);
    }
    Device last(east->port());
    last.createAccount("Last");
    last.ask(ServiceCall::REPORT_LEVEL, {"1", "0", "0"});
    const Answer board = last.ask(ServiceCall::LEADERBOARD);
    ASSERT_EQ(board.status, ServiceStatus::OK);
    EXPECT_EQ(board.fields.at(0), "102");
    // The top hundred, then the player's neighbour above (101) and its own row; nobody is below.
    ASSERT_EQ(board.fields.size(), 1u + 3u * 102u);
    EXPECT_EQ(board.fields[1], "1");
    EXPECT_EQ(board.fields[2], "000-" + std::string(28, 'x'));
    EXPECT_EQ(board.fields[3 * 100 - 2], "100");
    EXPECT_EQ(board.fields[3 * 100 + 1], "101");
    EXPECT_EQ(board.fields[3 * 101 + 1], "102");
    EXPECT_EQ(board.fields[3 * 101 + 2], "Last");
}

TEST_F(GameServicesTest, ASaveAcknowledgedRightBeforeTheDatabaseIsKilledIsThereAfterItsRestart) {
    Device desk(east->port());
    const auto [account, secret] = desk.createAccount("Ann");
    const std::string store = randomBytes(40000, 2);
    const Answer saved = desk.save(store, 3, "desk");
    ASSERT_EQ(saved.status, ServiceStatus::OK);
    postgres.kill();
    // Meanwhile the services say so and go on serving.
    EXPECT_EQ(desk.ask(ServiceCall::LIST_SAVES).status, ServiceStatus::UNAVAILABLE);
    ASSERT_TRUE(postgres.start());
    Device laptop(west->port());
    ASSERT_EQ(laptop.ask(ServiceCall::SIGN_IN, {account, secret}).status, ServiceStatus::OK);
    EXPECT_EQ(laptop.load(saved.fields.at(0)), store);
    EXPECT_EQ(desk.load(saved.fields.at(0)), store);
}

TEST_F(GameServicesTest, HostileClientsAreRefusedOrLetGo) {
    Device honest(east->port());
    const auto [account, secret] = honest.createAccount("Ann");

    // A saved game above the limit is refused whole and nothing of it is kept.
    const Answer tooLarge = [&] {
        Device device(east->port());
        device.ask(ServiceCall::SIGN_IN, {account, secret});
        for (size_t part = 0; part <= ServiceLimits::MAX_SAVE_BYTES / ServiceLimits::SAVE_PART_BYTES; ++part)
            device.send(ServiceCall::SAVE_PART,
                        {randomBytes(ServiceLimits::SAVE_PART_BYTES, unsigned(part))});
        EXPECT_EQ(device.answer(ServiceCall::SAVE_PART).value_or(Answer{}).status, ServiceStatus::TOO_LARGE);
        return device.ask(ServiceCall::SAVE, {"3", "desk"});
    }();
    EXPECT_EQ(tooLarge.status, ServiceStatus::TOO_LARGE);
    EXPECT_EQ(honest.ask(ServiceCall::LIST_SAVES).fields.size(), 0u);

    // Each of these ends its connection.
    const struct {
        const char* what;
        std::function<void(Device&)> act;
    } hostile[] = {
        {"guesses secrets",
         [&](Device& d) {
             for (int i = 0; i < 4; ++i) d.send(ServiceCall::SIGN_IN, {account, lobby::SecureToken::id()});
         }},
        {"guesses link codes",
         [](Device& d) {
             for (int i = 0; i < 6; ++i) d.send(ServiceCall::USE_LINK_CODE, {lobby::SecureToken::roomCode()});
         }},
        {"makes accounts in a loop",
         [](Device& d) {
             d.send(ServiceCall::CREATE_ACCOUNT, {"Eve"});
             d.send(ServiceCall::CREATE_ACCOUNT, {"Eve"});
         }},
        {"calls what does not exist", [](Device& d) { d.send(ServiceCall(99), {}); }},
        {"sends broken fields",
         [](Device& d) {
             lobby::LobbyMessage message = ServiceFields::request(ServiceCall::SIGN_IN, {});
             message.data = {5, 0, 'a'};
             d.client.send(message);
             d.client.flush();
         }},
        {"names a secret of the wrong form",
         [&](Device& d) {
             d.send(ServiceCall::SIGN_IN, {account, "' OR 1=1 --"});
         }},
        {"sends a name that is no name", [](Device& d) { d.send(ServiceCall::CREATE_ACCOUNT, {"a\nb"}); }},
    };
    for (const auto& client : hostile) {
        SCOPED_TRACE(client.what);
        Device device(west->port());
        client.act(device);
        EXPECT_TRUE(device.isLetGo());
    }

    // The account's writes are limited, on every process together.
    Device east2(east->port()), west2(west->port());
    east2.ask(ServiceCall::SIGN_IN, {account, secret});
    west2.ask(ServiceCall::SIGN_IN, {account, secret});
    int accepted = 0;
    ServiceStatus last = ServiceStatus::OK;
    for (int i = 0; i < 40 && last == ServiceStatus::OK; ++i) {
        last = (i % 2 ? east2 : west2)
                   .ask(ServiceCall::REPORT_ACHIEVEMENTS, {"first_kill", std::to_string(i)})
                   .status;
        accepted += last == ServiceStatus::OK;
    }
    EXPECT_EQ(last, ServiceStatus::TOO_MANY);
    EXPECT_EQ(accepted, lobby::ServiceRequests::WRITES_PER_MINUTE);
    // The honest device still reads.
    EXPECT_EQ(honest.ask(ServiceCall::LEADERBOARD).status, ServiceStatus::OK);
}

TEST_F(GameServicesTest, PlayersAreMatchedAndRelayedWhileTheDatabaseHangsAndItsRequestsAreAnsweredInTime) {
    Device desk(east->port());
    const auto [account, secret] = desk.createAccount("Ann");
    // Sent at once, answered in order: the list sees the save made just before it.
    Device laptop(east->port());
    laptop.send(ServiceCall::SIGN_IN, {account, secret});
    laptop.send(ServiceCall::SAVE_PART, {"store"});
    laptop.send(ServiceCall::SAVE, {"4", "laptop"});
    laptop.send(ServiceCall::LIST_SAVES, {});
    EXPECT_EQ(laptop.answer(ServiceCall::SIGN_IN).value_or(Answer{}).status, ServiceStatus::OK);
    const Answer saved = laptop.answer(ServiceCall::SAVE).value_or(Answer{});
    ASSERT_EQ(saved.status, ServiceStatus::OK);
    const Answer listed = laptop.answer(ServiceCall::LIST_SAVES).value_or(Answer{});
    ASSERT_EQ(listed.fields.size(), 4u);
    EXPECT_EQ(listed.fields[0], saved.fields.at(0));

    postgres.pause();
    // Resumed before the fixture stops the lobbies, whatever happens here.
    const std::unique_ptr<PostgresServer, void (*)(PostgresServer*)> resumed(
        &postgres, [](PostgresServer* server) { server->resume(); });
    const auto asked = std::chrono::steady_clock::now();
    desk.send(ServiceCall::LIST_SAVES, {});
    // A flood of requests cannot pile up work behind the hanging one: one with the storage, as many
    // as may wait behind it, and one more is let go at once (well before its link would time out).
    for (size_t i = 0; i < lobby::GameServices::MAX_WAITING_PER_CONNECTION + 2; ++i)
        laptop.send(ServiceCall::LIST_SAVES, {});
    EXPECT_TRUE(laptop.isLetGo(lobby::LobbyClient::PEER_TIMEOUT_MS / 2));

    // Pairing and relaying go on meanwhile.
    lobbytest::TestPlayer first, second;
    ASSERT_TRUE(first.join(east->port(), "Bea", 3));
    ASSERT_TRUE(second.join(east->port(), "Cal", 3));
    ASSERT_TRUE(lobbytest::matchQuickly(first, second));
    EXPECT_TRUE(lobbytest::relaysBothWays(first, second, "meanwhile"));

    // The waiting request is answered before the game stops waiting, and the service is back once
    // the database is.
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        lobby::GameServices::REQUEST_TIMEOUT + std::chrono::seconds(1));
    const auto waited = desk.answer(ServiceCall::LIST_SAVES, int(waitMs.count()));
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->status, ServiceStatus::UNAVAILABLE);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, waitMs);
    postgres.resume();
    // A connection that timed out is made again once the pacing after the failure allows.
    Answer again;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (again.status != ServiceStatus::OK && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(lobby::RetryPacing::FIRST_WAIT);
        again = desk.ask(ServiceCall::LIST_SAVES);
    }
    EXPECT_EQ(again.fields.size(), 4u);
}
