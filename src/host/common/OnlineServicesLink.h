// OnlineServicesLink: the game services' requests to the match service, each batch on a connection of its
// own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lobby/protocol/ServiceCall.h"

namespace desktop {

// A batch connects, signs in when it has an account's secret, asks its requests in order and goes
// again, on a thread of its own so that an unreachable service never stalls a frame. The answers
// come back on the game's thread. A saved game travels in parts before its SAVE, and comes back in
// parts before the LOAD_SAVE answer; the leaderboard's rows come in parts too.
class OnlineServicesLink {
public:
    static constexpr int CONNECT_TIMEOUT_MS = 3000;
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

    OnlineServicesLink(std::string host, int port);
    ~OnlineServicesLink();
    OnlineServicesLink(const OnlineServicesLink&) = delete;
    OnlineServicesLink& operator=(const OnlineServicesLink&) = delete;

    void run(std::optional<Credentials> credentials, std::vector<Request> requests, Done done);

private:
    struct Batch {
        std::optional<Credentials> credentials;
        std::vector<Request> requests;
        Done done;
    };
    void _work();
    std::vector<Answer> _serve(const Batch& batch);

    std::string _host;
    int _port;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Batch> _batches;
    bool _stopping = false;
    // Answers are delivered on the game's thread only while the link is alive.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::thread _thread;
};

}  // namespace desktop
