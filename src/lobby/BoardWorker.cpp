// BoardWorker: the lobby's calls on its shared state, made off the event loop.
#include "lobby/BoardWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lobby {

namespace {

// How long the worker sleeps without jobs before it looks at the note connection again.
constexpr int IDLE_POLL_MS = 100;

}  // namespace

BoardWorker::BoardWorker(MatchBoard& board, bool threaded) : _board(board), _threaded(threaded) {
    _wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_threaded) _thread = std::thread(&BoardWorker::_serve, this);
}

BoardWorker::~BoardWorker() {
    _stopping = true;
    signalDescriptor(_wake);
    if (_thread.joinable()) _thread.join();
    close(_wake);
}

void BoardWorker::_submit(Job job) {
    ++_backlog;
    if (!_threaded) {
        std::function<void()> completion = job(_board);
        --_backlog;
        return _inbox.hand(std::move(completion));
    }
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(job), Clock::now()});
    }
    signalDescriptor(_wake);
}

BoardWorker::Clock::duration BoardWorker::oldestWait() const {
    std::lock_guard lock(_mutex);
    const int64_t running = _oldestSince;
    Clock::time_point oldest = Clock::now();
    if (running != 0) oldest = Clock::time_point(Clock::duration(running));
    if (!_jobs.empty()) oldest = std::min(oldest, _jobs.front().since);
    return Clock::now() - oldest;
}

void BoardWorker::_readNotes() {
    std::vector<LobbyNote> notes;
    try {
        notes = _board.collect();
    } catch (const BoardFailure&) {
        // The connection broke; the next job finds out and says so.
        return;
    }
    if (notes.empty()) return;
    // The handler is looked at in finish(), on the loop's thread, which also sets it: never here.
    _inbox.hand([this, notes = std::move(notes)]() mutable {
        if (_notes) _notes(std::move(notes));
    });
}

void BoardWorker::_serve() {
    while (!_stopping) {
        pollfd descriptors[2] = {{_wake, POLLIN, 0}, {_board.noteDescriptor(), POLLIN, 0}};
        ::poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, IDLE_POLL_MS);
        drainDescriptor(_wake);
        while (!_stopping) {
            Waiting waiting;
            {
                std::lock_guard lock(_mutex);
                if (_jobs.empty()) break;
                waiting = std::move(_jobs.front());
                _jobs.pop_front();
                _oldestSince = waiting.since.time_since_epoch().count();
            }
            std::function<void()> completion = waiting.job(_board);
            _oldestSince = 0;
            --_backlog;
            _inbox.hand(std::move(completion));
        }
        if (descriptors[1].fd >= 0 && (descriptors[1].revents & POLLIN)) _readNotes();
    }
}

}  // namespace lobby
