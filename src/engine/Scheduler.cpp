// Scheduler: update entries, keyed timers with interval/repeat/delay, and the main-thread queue.
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// What the scheduler knows about one target; exists while the target has something scheduled.
struct Scheduler::TargetState {
    // One flag for the whole target, holding back its update and its timers alike.
    bool paused = false;
    // Not owned, like update below: the scheduler's lists own the objects until _compact() frees
    // them.
    std::vector<Timer*> timers;
    UpdateEntry* update = nullptr;
};

// One keyed callback. It is first marked removed and freed later, so a reference to it stays valid
// even if its own callback unschedules it.
struct Scheduler::Timer {
    const void* target;
    // Points to nothing valid once the target's state is erased, so removed must be tested before
    // this is followed.
    TargetState* state;
    std::string key;
    std::function<void(float)> callback;
    float interval;
    float delay;
    // Runs after the first one: 0 fires once, 2 fires three times. REPEAT_FOREVER sets no limit.
    unsigned repeat;
    float elapsed = 0.0f;
    unsigned timesExecuted = 0;
    bool useDelay;
    bool removed = false;
};

struct Scheduler::UpdateEntry {
    TargetState* state;
    // Set in the node form, where its update() is called; otherwise null, and callback is used.
    // The node is not retained here.
    Node* node;
    std::function<void(float)> callback;
    int priority;
    bool removed = false;
};

Scheduler::Scheduler() = default;

// Defined here because unique_ptr needs the complete Timer and UpdateEntry types to delete them.
Scheduler::~Scheduler() = default;

// The paused argument counts only for a target not yet known; one that already has something
// scheduled keeps its current pause state.
Scheduler::TargetState& Scheduler::_stateFor(void* target, bool paused) {
    auto [it, inserted] = _targets.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
    }
    return it->second;
}

Scheduler::Timer* Scheduler::_findTimer(const TargetState& state, const std::string& key) const {
    for (Timer* timer : state.timers) {
        if (timer->key == key) {
            return timer;
        }
    }
    return nullptr;
}

// Adds a timer. If the target already has one under this key and it is not in its last run, only
// the interval changes; the new callback, repeat, delay and pause flag are ignored.
void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || key.empty()) {
        log("Scheduler::schedule: a callback and a key are required");
        return;
    }
    TargetState& state = _stateFor(target, paused);
    if (Timer* existing = _findTimer(state, key)) {
        // timesExecuted goes up only after the callback returns, so during the last run it equals
        // repeat: with repeat 0 it is still 0 here.
        bool runningLastTime = existing == _runningTimer && existing->repeat != REPEAT_FOREVER &&
                               existing->timesExecuted >= existing->repeat;
        if (!runningLastTime) {
            existing->interval = interval;
            return;
        }
        // A finishing timer that schedules its own key again (a chained scheduleOnce) starts anew.
        _retireTimer(existing);
        std::erase(state.timers, existing);
    }
    auto timer = std::make_unique<Timer>(Timer{target, &state, key, std::move(callback), interval, delay,
                                               repeat, 0.0f, 0, delay > 0.0f, false});
    // The state lists the timer at once, so isScheduled() and unschedule() find it even while it
    // waits in _pendingTimers for the running update() to end.
    state.timers.push_back(timer.get());
    (_updating ? _pendingTimers : _timers).push_back(std::move(timer));
}

void Scheduler::schedule(std::function<void(float)> callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

// Marks the timer for _compact() and frees its callback early, except for the running one:
// destroying a std::function during its own call would destroy captures still in use.
void Scheduler::_retireTimer(Timer* timer) {
    timer->removed = true;
    if (timer != _runningTimer) {
        timer->callback = nullptr;
    }
    _needsCompaction = true;
}

void Scheduler::_retireUpdate(UpdateEntry* entry) {
    entry->removed = true;
    if (entry != _runningUpdate) {
        entry->callback = nullptr;
    }
    _needsCompaction = true;
}

// Called after a timer or update has left the state. A target with neither is forgotten, its pause
// flag included.
void Scheduler::_dropStateIfEmpty(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end() && it->second.timers.empty() && !it->second.update) {
        _targets.erase(it);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) {
        return;
    }
    std::vector<Timer*>& timers = it->second.timers;
    auto found = std::find_if(timers.begin(), timers.end(), [&](const Timer* t) { return t->key == key; });
    if (found == timers.end()) {
        return;
    }
    _retireTimer(*found);
    timers.erase(found);
    _dropStateIfEmpty(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && _findTimer(it->second, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    _scheduleUpdateEntry(target, nullptr, target, priority, paused);
}

void Scheduler::scheduleUpdate(std::function<void(float)> callback, void* target, int priority, bool paused) {
    if (!callback) {
        log("Scheduler::scheduleUpdate: empty callback ignored");
        return;
    }
    _scheduleUpdateEntry(nullptr, std::move(callback), target, priority, paused);
}

// Keeps one live update entry per target. The same priority leaves the present entry as it is;
// another priority retires it and adds a new one, as its place in the sorted list changes.
void Scheduler::_scheduleUpdateEntry(Node* node, std::function<void(float)> callback, void* target,
                                     int priority, bool paused) {
    TargetState& state = _stateFor(target, paused);
    if (state.update) {
        if (state.update->priority == priority) {
            return;
        }
        _retireUpdate(state.update);
    }
    auto entry =
        std::make_unique<UpdateEntry>(UpdateEntry{&state, node, std::move(callback), priority, false});
    state.update = entry.get();
    if (_updating) {
        _pendingUpdates.push_back(std::move(entry));
    } else {
        _insertUpdate(std::move(entry));
    }
}

void Scheduler::_insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // Lower priorities run first, and upper_bound puts the entry behind its equals, so those run
    // in insertion order: a 5 added to 0, 5, 10 lands just before the 10.
    auto position = std::upper_bound(_updates.begin(), _updates.end(), entry->priority,
                                     [](int priority, const auto& e) { return priority < e->priority; });
    _updates.insert(position, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.update) {
        return;
    }
    _retireUpdate(it->second.update);
    it->second.update = nullptr;
    _dropStateIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) {
        return;
    }
    for (Timer* timer : it->second.timers) {
        _retireTimer(timer);
    }
    if (it->second.update) {
        _retireUpdate(it->second.update);
    }
    // Retired timers and entries still hold a pointer to this state, which is why the loops in
    // update() test removed first.
    _targets.erase(it);
}

void Scheduler::unscheduleAll() {
    for (auto& [target, state] : _targets) {
        for (Timer* timer : state.timers) {
            _retireTimer(timer);
        }
        if (state.update) {
            _retireUpdate(state.update);
        }
    }
    _targets.clear();
    // During update() the loops hold references into the lists, so freeing waits until they have
    // ended.
    if (!_updating) {
        _compact();
    }
}

void Scheduler::pauseTarget(void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) {
        it->second.paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) {
        it->second.paused = false;
    }
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    _functionsToPerform.push_back(std::move(function));
}

void Scheduler::_runFunctionsFromOtherThreads() {
    {
        // Swapping under the lock lets the functions run without it, so one of them can queue
        // another, which then runs in the next update().
        std::lock_guard<std::mutex> lock(_functionsMutex);
        _functionsRunning.swap(_functionsToPerform);
    }
    for (auto& function : _functionsRunning) {
        function();
    }
    _functionsRunning.clear();
}

// Runs one frame: queued functions, then updates by priority, then timers, the last two with
// scaled time. What the queued functions schedule goes straight into the lists and can run in this
// same frame.
void Scheduler::update(float dt) {
    dt *= _timeScale;
    _runFunctionsFromOtherThreads();
    if (_needsCompaction) {
        _compact();
    }
    _updating = true;
    // By index and re-reading the size: entries are only appended after the loop, never during it.
    for (size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry& entry = *_updates[i];
        if (entry.removed || entry.state->paused) {
            continue;
        }
        _runningUpdate = &entry;
        if (entry.node) {
            entry.node->update(dt);
        } else {
            entry.callback(dt);
        }
        _runningUpdate = nullptr;
    }
    for (size_t i = 0; i < _timers.size(); ++i) {
        Timer& timer = *_timers[i];
        if (!timer.removed && !timer.state->paused) {
            _runTimer(timer, dt);
        }
    }
    _updating = false;
    if (_needsCompaction || !_pendingTimers.empty() || !_pendingUpdates.empty()) {
        _compact();
    }
}

// Fires the timer once and returns whether it is still scheduled, so that _runTimer() knows when
// to stop.
bool Scheduler::_trigger(Timer& timer, float dt) {
    _runningTimer = &timer;
    timer.callback(dt);
    _runningTimer = nullptr;
    // The timer was retired during its own call; the callback has returned, so it can be destroyed
    // now.
    if (timer.removed) {
        timer.callback = nullptr;
        return false;
    }
    ++timer.timesExecuted;
    if (timer.repeat != REPEAT_FOREVER && timer.timesExecuted > timer.repeat) {
        _retireTimer(&timer);
        std::erase(timer.state->timers, &timer);
        _dropStateIfEmpty(timer.target);
        return false;
    }
    return true;
}

// With delay 1, interval 0.5 and a first dt of 1.6, the timer fires with 1.0, then with 0.5, and
// keeps about 0.1 for the next frame.
void Scheduler::_runTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    if (timer.useDelay) {
        if (timer.elapsed < timer.delay) {
            return;
        }
        timer.useDelay = false;
        timer.elapsed -= timer.delay;
        if (!_trigger(timer, timer.delay)) {
            return;
        }
    }
    // Interval 0 fires once per frame with the frame's time; longer intervals catch up after a stall.
    float interval = timer.interval > 0.0f ? timer.interval : timer.elapsed;
    // The interval was read before the loop, so a change made by the callback counts from the next
    // frame. The check for elapsed <= 0 ends the loop when interval and elapsed are both 0.
    while (timer.elapsed >= interval) {
        timer.elapsed -= interval;
        if (!_trigger(timer, interval) || timer.elapsed <= 0.0f) {
            break;
        }
    }
}

// Frees what is marked removed and takes in the pending entries. It must not run inside the loops
// of update(), whose references and indices it would invalidate.
void Scheduler::_compact() {
    std::erase_if(_updates, [](const auto& entry) { return entry->removed; });
    std::erase_if(_timers, [](const auto& timer) { return timer->removed; });
    for (auto& entry : _pendingUpdates) {
        // An entry may have been scheduled and retired again within the same frame; it is then
        // dropped without ever running.
        if (!entry->removed) {
            _insertUpdate(std::move(entry));
        }
    }
    _pendingUpdates.clear();
    for (auto& timer : _pendingTimers) {
        if (!timer->removed) {
            _timers.push_back(std::move(timer));
        }
    }
    _pendingTimers.clear();
    _needsCompaction = false;
}

}  // namespace engine
