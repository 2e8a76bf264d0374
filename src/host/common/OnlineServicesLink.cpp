// OnlineServicesLink: the game services' requests to the match service, each batch on a connection of its
// own.
#include "host/common/OnlineServicesLink.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

using lobby::ServiceCall;
using lobby::ServiceFields;
using lobby::ServiceStatus;

// Queues batches of service calls and runs them one at a time over a single connection object,
// opened anew for each batch. The number of answers so far is the batch's position: it decides
// which call is asked next and which answer is accepted. A batch ends when the last answer is in,
// the sign-in is refused, a send fails, the connection closes or the deadline passes. All of these
// go through _finish(), which posts the answers to the game's thread, where the next batch is
// started.
OnlineServicesLink::OnlineServicesLink(const LobbyConnector& connector, std::string host, int port)
    : _host(std::move(host)), _port(port), _connection(connector(*this)) {}

OnlineServicesLink::~OnlineServicesLink() {
    *_alive = false;
    // After close() nothing more is reported: the listener can go.
    _connection->close();
}

void OnlineServicesLink::run(std::optional<Credentials> credentials, std::vector<Request> requests,
                             Done done) {
    _waiting.push_back({std::move(credentials), std::move(requests), std::move(done)});
    _startNext();
}

void OnlineServicesLink::_startNext() {
    // _busy lasts until the answers have been delivered, longer than _running, so a run() called
    // from within a done callback only queues its batch.
    if (_busy || _waiting.empty()) return;
    _busy = true;
    _batch = std::move(_waiting.front());
    _waiting.pop_front();
    _answers.clear();
    _collected = {};
    _rows.clear();
    _running = true;
    // Connecting counts against the time-out too; each call then gets a fresh deadline when it is
    // asked.
    _deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_TIMEOUT_MS);
    _connection->open(_host, _port);
}

void OnlineServicesLink::_delivered() {
    _busy = false;
    _startNext();
}

ServiceCall OnlineServicesLink::_currentCall() const {
    const size_t signIn = _batch.credentials ? 1 : 0;
    if (_answers.size() < signIn) return ServiceCall::SIGN_IN;
    // With credentials, answer 0 belongs to the sign-in, so one answer received means requests[0]
    // is being asked. Without them the same count means requests[1].
    return _batch.requests[_answers.size() - signIn].call;
}

void OnlineServicesLink::_askCurrent() {
    _deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_TIMEOUT_MS);
    _collected = {};
    _rows.clear();
    bool sent = true;
    if (_currentCall() == ServiceCall::SIGN_IN && _batch.credentials) {
        sent = _connection->send(ServiceFields::request(
            ServiceCall::SIGN_IN, {_batch.credentials->account, _batch.credentials->secret}));
    } else {
        const Request& request = _batch.requests[_answers.size() - (_batch.credentials ? 1 : 0)];
        // An empty blob sends no parts, and the first failed send stops the loop and keeps the
        // call itself from going out.
        for (size_t at = 0; sent && at < request.blob.size(); at += lobby::ServiceLimits::SAVE_PART_BYTES)
            sent = _connection->send(ServiceFields::request(
                ServiceCall::SAVE_PART, {request.blob.substr(at, lobby::ServiceLimits::SAVE_PART_BYTES)}));
        sent = sent && _connection->send(ServiceFields::request(request.call, request.fields));
    }
    if (!sent) _finish({}, true);
}

void OnlineServicesLink::connectionOpened() {
    if (!_running) return;
    if (_batch.requests.empty() && !_batch.credentials) {
        _finish({}, true);
        return;
    }
    _askCurrent();
}

void OnlineServicesLink::messageArrived(const lobby::LobbyMessage& message) {
    if (!_running) return;
    const auto fields = ServiceFields::decode(message.data);
    if (message.kind != lobby::MessageKind::SERVICE_ANSWER || !fields) return;
    const auto status = static_cast<ServiceStatus>(message.level);
    const ServiceCall call = _currentCall();
    // The parts of a saved game or of the leaderboard's rows on the way are collected (the rows
    // after the answer's own fields).
    if (message.number == static_cast<uint16_t>(ServiceCall::SAVE_PART) && call != ServiceCall::SAVE_PART) {
        if (status == ServiceStatus::OK && fields->size() == 1) _collected.blob += (*fields)[0];
        return;
    }
    if (message.number == static_cast<uint16_t>(ServiceCall::LEADERBOARD_PART)) {
        _rows.insert(_rows.end(), fields->begin(), fields->end());
        return;
    }
    // An answer to anything but the call being asked is ignored, so it cannot shift the later
    // answers onto the wrong requests.
    if (message.number != static_cast<uint16_t>(call)) return;
    Answer answer = std::move(_collected);
    answer.reached = true;
    answer.status = status;
    answer.fields = *fields;
    answer.fields.insert(answer.fields.end(), _rows.begin(), _rows.end());
    _answers.push_back(std::move(answer));
    if (call == ServiceCall::SIGN_IN && !_answers.back().ok()) {
        // A copy, because _finish() takes a reference and refills _answers, which would otherwise
        // hold the very element it refers to.
        const Answer refused = _answers.back();
        _finish(refused, true);
    } else if (_answers.size() == _batch.requests.size() + (_batch.credentials ? 1 : 0)) {
        _finish({}, true);
    } else {
        _askCurrent();
    }
}

void OnlineServicesLink::connectionClosed() {
    if (_running) _finish({}, false);
}

void OnlineServicesLink::connectionTick() {
    // A service that stopped answering counts as one that cannot be reached.
    if (_running && std::chrono::steady_clock::now() > _deadline) _finish({}, true);
}

void OnlineServicesLink::_finish(const Answer& rest, bool closeConnection) {
    // Cleared before the close, so that a connectionClosed() that follows does not finish the
    // batch twice.
    _running = false;
    const size_t expected = _batch.requests.size() + (_batch.credentials ? 1 : 0);
    // A batch whose sign-in was refused answers every call with the refusal.
    if (rest.reached) _answers.assign(expected, rest);
    // Answers already received are kept: a sign-in and three requests with two answers in get two
    // more marked as not reached.
    _answers.resize(expected, rest);
    if (closeConnection) _connection->close();
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, alive = _alive, done = std::move(_batch.done), answers = std::move(_answers)] {
            if (!*alive) return;
            if (done) done(answers);
            // The callback may have destroyed the link, so the flag is checked again before the
            // next batch starts.
            if (*alive) _delivered();
        });
}
