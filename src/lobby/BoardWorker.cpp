// BoardWorker: the lobby's calls on its shared state, made off the event loop.
#include "lobby/BoardWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lobby {

namespace {

// How long the worker sleeps without jobs before it looks at the note connection again.
constexpr int IDLE_POLL_MS = 100;

void _signal(int descriptor) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
}

void _drain(int descriptor) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(descriptor, &count, sizeof count);
}

}  // namespace

BoardWorker::BoardWorker(MatchBoard& board, bool threaded) : _board(board), _threaded(threaded) {
    _finished = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    _wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_threaded) _thread = std::thread(&BoardWorker::_serve, this);
}

BoardWorker::~BoardWorker() {
    _stopping = true;
    _signal(_wake);
    if (_thread.joinable()) _thread.join();
    close(_finished);
    close(_wake);
}

void BoardWorker::_submit(Job job) {
    ++_backlog;
    if (!_threaded) {
        std::function<void()> completion = job(_board);
        --_backlog;
        return _hand(std::move(completion));
    }
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back({std::move(job), Clock::now()});
    }
    _signal(_wake);
}

void BoardWorker::_hand(std::function<void()> completion) {
    {
        std::lock_guard lock(_mutex);
        _completions.push_back(std::move(completion));
    }
    _signal(_finished);
}

BoardWorker::Clock::duration BoardWorker::oldestWait() const {
    std::lock_guard lock(_mutex);
    const int64_t running = _oldestSince;
    Clock::time_point oldest = Clock::now();
    if (running != 0) oldest = Clock::time_point(Clock::duration(running));
    if (!_jobs.empty()) oldest = std::min(oldest, _jobs.front().since);
    return Clock::now() - oldest;
}

void BoardWorker::finish() {
    std::vector<std::function<void()>> completions;
    {
        // Called every round of the loop: nothing to do costs no system call.
        std::lock_guard lock(_mutex);
        if (_completions.empty()) return;
        completions.swap(_completions);
        _drain(_finished);
    }
    for (const auto& completion : completions) completion();
}

void BoardWorker::_readNotes() {
    std::vector<LobbyNote> notes;
    try {
        notes = _board.collect();
    } catch (const BoardFailure&) {
        // The connection broke; the next job finds out and says so.
        return;
    }
    if (notes.empty() || !_notes) return;
    NoteHandler& handler = _notes;
    _hand([&handler, notes = std::move(notes)]() mutable { handler(std::move(notes)); });
}

void BoardWorker::_serve() {
    while (!_stopping) {
        pollfd descriptors[2] = {{_wake, POLLIN, 0}, {_board.noteDescriptor(), POLLIN, 0}};
        ::poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, IDLE_POLL_MS);
        _drain(_wake);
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
            _hand(std::move(completion));
        }
        if (descriptors[1].fd >= 0 && (descriptors[1].revents & POLLIN)) _readNotes();
    }
}

}  // namespace lobby
