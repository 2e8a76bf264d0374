// OnlineServicesLink: the game services' requests to the match service, each batch on a connection of its
// own.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/LobbyConnection.h"
#include "lobby/protocol/ServiceCall.h"

// A batch connects, signs in when it has an account's secret, asks its requests in order and goes
// again; the next batch starts once its answers are delivered. The host's connection carries it
// wherever the host runs connections (the desktop's network thread, the browser's main loop), so
// nothing here waits for the network and an unreachable service never stalls a frame. The answers
// come back on the game's thread. A saved game travels in parts before its SAVE, and comes back in
// parts before the LOAD_SAVE answer; the leaderboard's rows come in parts too.
class OnlineServicesLink : private LobbyConnectionListener {
public:
    static constexpr int ANSWER_TIMEOUT_MS = 5000;

    struct Request {
        lobby::ServiceCall call = lobby::ServiceCall::LEADERBOARD;
        std::vector<std::string> fields;
        std::string blob;  // SAVE: the saved game
    };
    struct Answer {
        bool reached = false;  // false: the service could not be reached (or stopped answering)
        lobby::ServiceStatus status = lobby::ServiceStatus::UNAVAILABLE;
        std::vector<std::string> fields;
        std::string blob;  // LOAD_SAVE: the saved game
        bool ok() const { return reached && status == lobby::ServiceStatus::OK; }
    };
    struct Credentials {
        std::string account;
        std::string secret;
    };
    // One answer per request, after the sign-in's when there were credentials; a batch whose
    // sign-in failed answers its requests as the sign-in was answered.
    using Done = std::function<void(const std::vector<Answer>& answers)>;

    OnlineServicesLink(const LobbyConnector& connector, std::string host, int port);
    ~OnlineServicesLink() override;
    OnlineServicesLink(const OnlineServicesLink&) = delete;
    OnlineServicesLink& operator=(const OnlineServicesLink&) = delete;

    // On the game's thread.
    void run(std::optional<Credentials> credentials, std::vector<Request> requests, Done done);

private:
    struct Batch {
        std::optional<Credentials> credentials;
        std::vector<Request> requests;
        Done done;
    };

    // The game's thread: the next waiting batch goes out once none runs.
    void _startNext();
    void _delivered();

    // The connection's reports, on its thread, while a batch runs.
    void connectionOpened() override;
    void messageArrived(const lobby::LobbyMessage& message) override;
    void connectionClosed() override;
    void connectionTick() override;
    // The call now asked: the sign-in first when there is one, then the requests.
    lobby::ServiceCall _currentCall() const;
    void _askCurrent();
    // Answers what is left as unanswered (or as the refused sign-in was) and hands the batch back.
    void _finish(const Answer& rest, bool closeConnection);

    std::string _host;
    int _port;
    std::unique_ptr<LobbyConnection> _connection;
    // The game's thread's.
    std::deque<Batch> _waiting;
    bool _busy = false;
    // The running batch: the connection's thread's from open() until its answers are posted back.
    Batch _batch;
    std::vector<Answer> _answers;
    Answer _collected;  // the parts that came before the current call's answer
    std::vector<std::string> _rows;
    bool _running = false;
    std::chrono::steady_clock::time_point _deadline;
    // Answers are delivered on the game's thread only while the link is alive.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
