// Per-target action lists and their stepping.
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Keeps one entry list per target and steps the entries on each update. Removal only flags an
// entry; _compact() unlinks flagged entries and then releases them, which waits for the end of a
// running update so that the loops' indexes stay valid. The manager holds one reference per entry
// on its action and one per list on its target. _targets and _byTarget describe the same lists and
// must change together.
ActionManager::~ActionManager() {
    _pausedTargets.clear();
    for (auto& element : _targets) {
        for (Entry& entry : element->entries) {
            _markRemoved(entry);
        }
    }
    _compact();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null action or target ignored");
        return;
    }
    TargetActions* element = _find(target);
    if (!element) {
        auto owned = std::make_unique<TargetActions>();
        owned->target = target;
        // The list lives on the heap, so this pointer and the one in _byTarget stay valid when
        // _targets grows.
        element = owned.get();
        _targets.push_back(std::move(owned));
        _byTarget[target] = element;
        target->retain();
    }
    // Entries flagged as removed do not count, so an action taken out during an update can be
    // added again before compaction.
    for (const Entry& entry : element->entries) {
        if (entry.action == action && !entry.removed) {
            log("ActionManager::addAction: the action already runs on this target");
            return;
        }
    }
    action->retain();
    element->entries.push_back(Entry{action, true, _updating});
    _addedWhileUpdating = _addedWhileUpdating || _updating;
    if (paused) {
        _pausedTargets.insert(target);
    }
    // Started last, when the entry is already linked, so that a callback from startWithTarget()
    // finds the action in the manager.
    action->startWithTarget(target);
}

// Unlike removeAllActionsFromTarget(), this leaves the paused marks in place, so a paused target
// stays paused for later actions.
void ActionManager::removeAllActions() {
    for (auto& element : _targets) {
        for (Entry& entry : element->entries) {
            _markRemoved(entry);
        }
    }
    _compactIfIdle();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    _pausedTargets.erase(target);
    if (TargetActions* element = _find(target)) {
        for (Entry& entry : element->entries) {
            _markRemoved(entry);
        }
        _compactIfIdle();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    // The original target is used because stop() clears the current one. For an action that was
    // never started it is null, and no list is found.
    if (TargetActions* element = _find(action->getOriginalTarget())) {
        for (Entry& entry : element->entries) {
            if (entry.action == action && !entry.removed) {
                _markRemoved(entry);
                _compactIfIdle();
                // Must return right here: _compact() may have erased the entry and freed the whole
                // list being looped over.
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* element = _find(target)) {
        for (Entry& entry : element->entries) {
            if (!entry.removed && entry.action->getTag() == tag) {
                _markRemoved(entry);
                _compactIfIdle();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* element = _find(target)) {
        for (Entry& entry : element->entries) {
            if (!entry.removed && entry.action->getTag() == tag) {
                _markRemoved(entry);
            }
        }
        // Compacts only after the loop, since erasing inside it would invalidate the iteration.
        _compactIfIdle();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const TargetActions* element = _find(target)) {
        for (const Entry& entry : element->entries) {
            if (!entry.removed && entry.action->getTag() == tag) {
                return entry.action;
            }
        }
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetActions* element = _find(target);
    if (!element) {
        return 0;
    }
    return std::count_if(element->entries.begin(), element->entries.end(),
                         [](const Entry& entry) { return !entry.removed; });
}

void ActionManager::pauseTarget(Node* target) {
    if (target) {
        _pausedTargets.insert(target);
    }
}

void ActionManager::resumeTarget(Node* target) {
    _pausedTargets.erase(target);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return _pausedTargets.contains(target);
}

void ActionManager::update(float dt) {
    if (_updating) {
        log("ActionManager::update: nested update ignored");
        return;
    }
    _updating = true;
    // Targets and actions added while stepping are appended (and marked waiting); the lists are
    // indexed anew after every step because a step may append to them.
    for (size_t i = 0; i < _targets.size(); ++i) {
        TargetActions* element = _targets[i].get();
        // The pause is tested before each entry, so an action that pauses its own target also
        // holds back the entries after it.
        for (size_t j = 0; j < element->entries.size() && !isTargetPaused(element->target); ++j) {
            if (element->entries[j].removed || element->entries[j].waiting) {
                continue;
            }
            // The pointer and the flag are copied out first, because step() may append entries and
            // move them in memory. The action itself stays alive, as releases wait for compaction.
            Action* action = element->entries[j].action;
            bool fresh = element->entries[j].fresh;
            element->entries[j].fresh = false;
            // An action already finished by hand is only taken out.
            if (!action->isDone()) {
                action->step(fresh ? 0.0f : dt);
            }
            // The entry is looked up again after the step. If the action removed itself meanwhile,
            // it gets no stop().
            if (!element->entries[j].removed && action->isDone()) {
                action->stop();
                _markRemoved(element->entries[j]);
            }
        }
    }
    _updating = false;
    // Entries added during the loop become eligible only now, so they take their zero first step
    // in the next update.
    if (_addedWhileUpdating) {
        _addedWhileUpdating = false;
        for (auto& element : _targets) {
            for (Entry& entry : element->entries) {
                entry.waiting = false;
            }
        }
    }
    _compact();
}

ActionManager::TargetActions* ActionManager::_find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::_markRemoved(Entry& entry) {
    if (!entry.removed) {
        entry.removed = true;
        _needsCompaction = true;
    }
}

void ActionManager::_compactIfIdle() {
    if (!_updating) {
        _compact();
    }
}

// The flag is cleared and the lists are consistent before the first release, so a destructor that
// removes more actions can safely start a nested compaction. Actions are queued ahead of the
// targets and are therefore released first.
void ActionManager::_compact() {
    if (!_needsCompaction) {
        return;
    }
    _needsCompaction = false;
    std::vector<Ref*> releases;
    for (auto& element : _targets) {
        auto& entries = element->entries;
        for (const Entry& entry : entries) {
            if (entry.removed) {
                releases.push_back(entry.action);
            }
        }
        std::erase_if(entries, [](const Entry& entry) { return entry.removed; });
    }
    std::erase_if(_targets, [&](const std::unique_ptr<TargetActions>& element) {
        if (!element->entries.empty()) {
            return false;
        }
        _byTarget.erase(element->target);
        releases.push_back(element->target);
        return true;
    });
    for (Ref* object : releases) {
        object->release();
    }
}

}  // namespace engine
