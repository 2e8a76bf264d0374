// BoardWorker: the lobby's calls on its shared state, made off the event loop.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lobby/LoopInbox.h"
#include "lobby/MatchBoard.h"

namespace lobby {

// The loop hands in a job (a call on the board) with what to do with its result; the result comes
// back on the loop's own thread, in finish(), in the order the jobs were given. A board whose calls
// block (Redis) runs on a thread of its own, so a slow or absent Redis delays only what needs it
// and never the relaying; one that does not (in memory) runs each job at once. A job that throws
// BoardFailure hands back the failure in place of a result.
class BoardWorker {
public:
    using Clock = std::chrono::steady_clock;
    enum class Failure { NONE, UNAVAILABLE, REFUSED };
    template <class Result>
    struct Outcome {
        Failure failure = Failure::NONE;
        Result value{};
        bool ok() const { return failure == Failure::NONE; }
    };
    using NoteHandler = std::function<void(std::vector<LobbyNote>)>;

    BoardWorker(MatchBoard& board, bool threaded);
    ~BoardWorker();
    BoardWorker(const BoardWorker&) = delete;
    BoardWorker& operator=(const BoardWorker&) = delete;

    template <class Result>
    void run(std::function<Result(MatchBoard&)> job, std::function<void(const Outcome<Result>&)> done) {
        _submit([job = std::move(job), done = std::move(done)](MatchBoard& board) -> std::function<void()> {
            Outcome<Result> outcome;
            try {
                outcome.value = job(board);
            } catch (const BoardFailure& failure) {
                outcome.failure = failure.isUnavailable() ? Failure::UNAVAILABLE : Failure::REFUSED;
            }
            return [done, outcome = std::move(outcome)] { done(outcome); };
        });
    }
    // Notes from other processes are read as they come and handed to this, in finish(); set it from
    // the loop's thread (the worker's own thread never reads it).
    void onNotes(NoteHandler handler) { _notes = std::move(handler); }
    // Runs what has come back; call from the loop's thread only.
    void finish() { _inbox.finish(); }
    // Readable while something has come back (for the loop's poll).
    int descriptor() const { return _inbox.descriptor(); }
    // Jobs handed in and not come back, and how long the oldest of them has waited.
    size_t backlog() const { return _backlog; }
    Clock::duration oldestWait() const;

private:
    using Job = std::function<std::function<void()>(MatchBoard&)>;
    struct Waiting {
        Job job;
        Clock::time_point since;
    };

    void _submit(Job job);
    void _serve();
    void _readNotes();

    MatchBoard& _board;
    bool _threaded;
    LoopInbox _inbox;
    int _wake = -1;  // eventfd: jobs waiting
    NoteHandler _notes;
    mutable std::mutex _mutex;
    std::deque<Waiting> _jobs;
    std::atomic<size_t> _backlog{0};
    std::atomic<int64_t> _oldestSince{0};  // steady-clock ticks of the job being run, 0: none
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

}  // namespace lobby
