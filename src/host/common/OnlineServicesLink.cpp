// OnlineServicesLink: the game services' requests to the match service, each batch on a connection of its
// own.
#include "host/common/OnlineServicesLink.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "lobby/protocol/LobbyClient.h"

namespace desktop {

using lobby::ServiceCall;
using lobby::ServiceFields;
using lobby::ServiceStatus;

namespace {

// Reads answers until the one to this call; the parts of a saved game or of the leaderboard's rows
// on the way are collected (the rows after the answer's own fields).
OnlineServicesLink::Answer _awaitAnswer(lobby::LobbyClient& client, ServiceCall call) {
    OnlineServicesLink::Answer answer;
    std::vector<std::string> parts;  // the leaderboard's rows, before its answer
    while (const auto message = client.receive(OnlineServicesLink::ANSWER_TIMEOUT_MS)) {
        const auto fields = ServiceFields::decode(message->data);
        if (message->kind != lobby::MessageKind::SERVICE_ANSWER || !fields) continue;
        const auto status = static_cast<ServiceStatus>(message->level);
        if (message->number == static_cast<uint16_t>(ServiceCall::SAVE_PART) &&
            call != ServiceCall::SAVE_PART) {
            if (status == ServiceStatus::OK && fields->size() == 1) answer.blob += (*fields)[0];
            continue;
        }
        if (message->number == static_cast<uint16_t>(ServiceCall::LEADERBOARD_PART)) {
            parts.insert(parts.end(), fields->begin(), fields->end());
            continue;
        }
        if (message->number != static_cast<uint16_t>(call)) continue;
        answer.reached = true;
        answer.status = status;
        answer.fields = *fields;
        answer.fields.insert(answer.fields.end(), parts.begin(), parts.end());
        return answer;
    }
    return answer;
}

}  // namespace

OnlineServicesLink::OnlineServicesLink(std::string host, int port)
    : _host(std::move(host)), _port(port), _thread(&OnlineServicesLink::_work, this) {}

OnlineServicesLink::~OnlineServicesLink() {
    *_alive = false;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _batches.clear();
    }
    _wake.notify_all();
    _thread.join();
}

void OnlineServicesLink::run(std::optional<Credentials> credentials, std::vector<Request> requests,
                             Done done) {
    {
        std::lock_guard lock(_mutex);
        _batches.push_back({std::move(credentials), std::move(requests), std::move(done)});
    }
    _wake.notify_all();
}

void OnlineServicesLink::_work() {
    while (true) {
        Batch batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_batches.empty(); });
            if (_stopping) return;
            batch = std::move(_batches.front());
            _batches.pop_front();
        }
        std::vector<Answer> answers = _serve(batch);
        if (!batch.done) continue;
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [alive = _alive, done = std::move(batch.done), answers = std::move(answers)] {
                if (*alive) done(answers);
            });
    }
}

std::vector<OnlineServicesLink::Answer> OnlineServicesLink::_serve(const Batch& batch) {
    const size_t expected = batch.requests.size() + (batch.credentials ? 1 : 0);
    lobby::LobbyClient client;
    if (!client.connect(_host, _port, CONNECT_TIMEOUT_MS)) return std::vector<Answer>(expected);
    std::vector<Answer> answers;
    if (batch.credentials) {
        client.send(ServiceFields::request(ServiceCall::SIGN_IN,
                                           {batch.credentials->account, batch.credentials->secret}));
        client.flush();
        answers.push_back(_awaitAnswer(client, ServiceCall::SIGN_IN));
        if (!answers.back().ok()) {
            client.disconnect();
            return std::vector<Answer>(expected, answers.back());
        }
    }
    for (const Request& request : batch.requests) {
        for (size_t at = 0; at < request.blob.size(); at += lobby::ServiceLimits::SAVE_PART_BYTES)
            client.send(ServiceFields::request(
                ServiceCall::SAVE_PART, {request.blob.substr(at, lobby::ServiceLimits::SAVE_PART_BYTES)}));
        client.send(ServiceFields::request(request.call, request.fields));
        client.flush();
        answers.push_back(_awaitAnswer(client, request.call));
    }
    client.disconnect();
    return answers;
}

}  // namespace desktop
