// Runs the actions of many nodes: per-target lists, tags, pausing and safe removal.
#pragma once

#include <sys/types.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// The Director's instance is advanced by its scheduler every frame; a battle owns private ones
// that move only when it calls update(dt) itself. The manager keeps each action and each target
// with actions alive while it runs them. Actions may add, remove and pause anything (themselves
// included) while the manager updates: removals take effect at once, actions added during an
// update start stepping with the next one.
//
// A newly added action gets a zero first step: the update after it was run puts it into its start
// state, and time only counts from the update after that, like the usual engines do. Removing an
// action does not call its stop(); only finishing does.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts action on target at once; paused marks the target paused (a node not yet running).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    // Also forgets that the target was paused (called when a node is cleaned up or destroyed).
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // The first running action with that tag, or nullptr.
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Pausing holds even while the target has no actions, so actions added later wait as well.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        bool fresh = true;     // not stepped by the manager yet
        bool waiting = false;  // added during the current update
        bool removed = false;  // released at the next compaction
    };
    struct TargetActions {
        Node* target = nullptr;
        std::vector<Entry> entries;
    };

    TargetActions* _find(const Node* target) const;
    void _markRemoved(Entry& entry);
    // Drops removed entries and empty targets. Everything is unlinked before the releases run,
    // because a release may destroy a node whose destructor calls back into this manager.
    void _compact();
    void _compactIfIdle();

    std::vector<std::unique_ptr<TargetActions>> _targets;  // in order of arrival
    std::unordered_map<const Node*, TargetActions*> _byTarget;
    std::unordered_set<const Node*> _pausedTargets;
    bool _updating = false;
    bool _needsCompaction = false;
    bool _addedWhileUpdating = false;
};

}  // namespace engine
