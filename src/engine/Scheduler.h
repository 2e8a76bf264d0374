// Per-frame update callbacks, keyed timers and the main-thread function queue.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Drives everything that happens over time. Callbacks belong to a target (usually a node) so that
// a whole node can be paused, resumed or forgotten at once; a battle scene owns a private
// scheduler that it advances by hand. Callbacks may schedule and unschedule anything (themselves
// included) while the scheduler runs; changes take effect at once for removal and next frame for
// additions.
class Scheduler : public Ref {
public:
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    // The Director's action manager updates before every other callback.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Calls callback every interval seconds (0 = every frame), repeat + 1 times (or forever),
    // the first time after delay. Scheduling an existing key for the same target only changes its
    // interval, except from inside its own last call, where it schedules the key afresh.
    void schedule(std::function<void(float)> callback, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(std::function<void(float)> callback, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Calls target->update(dt) every frame; lower priorities first, all before keyed timers.
    void scheduleUpdate(Node* target, int priority, bool paused);
    // Same for a plain function (used for the action manager).
    void scheduleUpdate(std::function<void(float)> callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every dt (slow motion, fast-forward in tests).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Runs the queued main-thread functions, then the update callbacks, then the timers.
    void update(float dt);

    // Thread-safe: queues a function to run at the start of the next update.
    void performFunctionInMainThread(std::function<void()> function);

private:
    struct TargetState;
    struct Timer;
    struct UpdateEntry;

    TargetState& _stateFor(void* target, bool paused);
    void _dropStateIfEmpty(const void* target);
    Timer* _findTimer(const TargetState& state, const std::string& key) const;
    void _scheduleUpdateEntry(Node* node, std::function<void(float)> callback, void* target, int priority,
                              bool paused);
    void _insertUpdate(std::unique_ptr<UpdateEntry> entry);
    // Marks an entry removed; its callback is destroyed at once unless it is the one running.
    void _retireTimer(Timer* timer);
    void _retireUpdate(UpdateEntry* entry);
    void _runFunctionsFromOtherThreads();
    void _runTimer(Timer& timer, float dt);
    // Runs the callback once; false when the timer is finished or was unscheduled meanwhile.
    bool _trigger(Timer& timer, float dt);
    // Drops removed entries and appends the ones scheduled during the update.
    void _compact();

    std::unordered_map<const void*, TargetState> _targets;
    std::vector<std::unique_ptr<UpdateEntry>> _updates;
    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;
    std::vector<std::unique_ptr<Timer>> _pendingTimers;
    Timer* _runningTimer = nullptr;
    UpdateEntry* _runningUpdate = nullptr;
    bool _updating = false;
    bool _needsCompaction = false;
    float _timeScale = 1.0f;

    std::mutex _functionsMutex;
    std::vector<std::function<void()>> _functionsToPerform;
    std::vector<std::function<void()>> _functionsRunning;
};

}  // namespace engine
