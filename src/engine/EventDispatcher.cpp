// Priority-ordered delivery of touch and keyboard events with deferred listener changes.
#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Event.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"

namespace engine {

// Walks a priority-sorted list of listeners for each event and lets callbacks change that list
// while the walk is running. _dispatchDepth counts nested dispatches: while it is above zero,
// additions wait in _pending and removals only mark their entry, and the outermost dispatch
// applies both when it ends. Each entry holds one reference to its listener, given back when the
// entry goes, here at the latest. A touch is offered to listeners when it begins, and its later
// phases reach only those that claimed it.
EventDispatcher::~EventDispatcher() {
    for (Entry& entry : _entries) {
        entry.listener->setRegistered(false);
        entry.listener->release();
    }
    for (Entry& entry : _pending) {
        entry.listener->setRegistered(false);
        entry.listener->release();
    }
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || !listener->checkAvailable()) {
        log("EventDispatcher: listener without callbacks ignored");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener added twice ignored");
        return;
    }
    listener->retain();
    listener->setRegistered(true);
    // The growing order number breaks ties between equal priorities, which std::sort alone would
    // not keep in registration order.
    Entry entry{listener, priority, _nextOrder++, false};
    // Growing _entries now could move its storage while a dispatch loop holds a reference into it.
    if (_dispatchDepth > 0) {
        _pending.push_back(entry);
    } else {
        _entries.push_back(entry);
        _dirty = true;
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) {
        return;
    }
    // Cleared at once, even during a dispatch, so a callback can remove a listener and add it
    // again. The old marked entry and the new pending one then each hold their own reference.
    listener->setRegistered(false);
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        // A later touch may get a finished touch's address: a listener added again starts clean.
        static_cast<EventListenerTouchOneByOne*>(listener)->clearClaims();
    }
    auto pending = std::find_if(_pending.begin(), _pending.end(),
                                [&](const Entry& e) { return e.listener == listener; });
    // Added during the running dispatch and not yet in the list being walked, so it can be dropped
    // immediately.
    if (pending != _pending.end()) {
        _pending.erase(pending);
        listener->release();
        return;
    }
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [&](const Entry& e) { return e.listener == listener && !e.removed; });
    if (it == _entries.end()) {
        return;
    }
    if (_dispatchDepth > 0) {
        // Still referenced by the running dispatch loop; released when it finishes.
        it->removed = true;
    } else {
        // Erasing keeps the remaining entries in order, so no new sort is needed.
        _entries.erase(it);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    _removeMatching([type](const EventListener* l) { return l->getType() == type; });
}

void EventDispatcher::removeAllEventListeners() {
    _removeMatching([](const EventListener*) { return true; });
}

void EventDispatcher::_removeMatching(const std::function<bool(const EventListener*)>& matches) {
    for (size_t i = 0; i < _pending.size();) {
        if (matches(_pending[i].listener)) {
            // This erases the pending entry, so the next one slides into index i and i must not
            // advance.
            removeEventListener(_pending[i].listener);
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < _entries.size();) {
        Entry& entry = _entries[i];
        size_t before = _entries.size();
        if (!entry.removed && matches(entry.listener)) {
            removeEventListener(entry.listener);
        }
        // Outside a dispatch a removal shrinks the list and the next entry moves to i. During a
        // dispatch the entry is only marked, the size stays the same, and i has to advance or the
        // loop would not end.
        if (_entries.size() == before) {
            ++i;
        }
    }
}

size_t EventDispatcher::getListenerCount() const {
    size_t active =
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.removed; });
    return active + _pending.size();
}

void EventDispatcher::_sortIfNeeded() {
    if (!_dirty) {
        return;
    }
    std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    });
    _dirty = false;
}

void EventDispatcher::_flushChanges() {
    size_t before = _entries.size();
    // The predicate runs exactly once per entry, so the release inside it happens once for each
    // removed listener.
    std::erase_if(_entries, [](const Entry& e) {
        if (e.removed) {
            e.listener->release();
        }
        return e.removed;
    });
    if (!_pending.empty() || _entries.size() != before) {
        _entries.insert(_entries.end(), _pending.begin(), _pending.end());
        _pending.clear();
        // Pending entries were appended at the end whatever their priority; the next outermost
        // dispatch sorts them into place.
        _dirty = true;
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) {
        return;
    }
    // A nested dispatch must not reorder entries under the index of the outer loop.
    if (_dispatchDepth == 0) {
        _sortIfNeeded();
    }
    ++_dispatchDepth;
    // An event object may be sent again, and a stop left from its last dispatch would silence it.
    event->resetPropagation();
    if (event->getType() == Event::Type::TOUCH) {
        _dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else {
        _dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
    }
    if (--_dispatchDepth == 0) {
        _flushChanges();
    }
}

bool EventDispatcher::_deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event) {
    switch (event->getEventCode()) {
        case EventTouch::EventCode::BEGAN:
            if (listener->onTouchBegan(touch, event)) {
                // Not if a callback cancelled the touch meanwhile: its end has already been sent.
                if (listener->isRegistered() && !touch->isFinished()) {
                    listener->claim(touch);
                }
                // Counts as taken even when no claim was recorded, so a swallowing listener still
                // hides the touch from later ones.
                return true;
            }
            return false;
        case EventTouch::EventCode::MOVED:
            if (!listener->hasClaimed(touch)) {
                return false;
            }
            if (listener->onTouchMoved) {
                listener->onTouchMoved(touch, event);
            }
            // A listener without a move callback still takes the touch it claimed, and so can
            // still swallow it.
            return true;
        case EventTouch::EventCode::ENDED:
        case EventTouch::EventCode::CANCELLED: {
            if (!listener->hasClaimed(touch)) {
                return false;
            }
            // Dropped before the callback, so a nested end or cancel of the same touch sent from
            // inside it does not reach this listener again.
            listener->unclaim(touch);
            auto& callback = event->getEventCode() == EventTouch::EventCode::ENDED
                                 ? listener->onTouchEnded
                                 : listener->onTouchCancelled;
            if (callback) {
                callback(touch, event);
            }
            return true;
        }
    }
    return false;
}

void EventDispatcher::_dispatchTouchEvent(EventTouch* event) {
    // A nested dispatch (an event sent from inside a callback) must not clobber the outer list.
    std::vector<Touch*> nested;
    // dispatchEvent has already raised the depth, so 1 means the outermost dispatch.
    std::vector<Touch*>& remaining = _dispatchDepth == 1 ? _remainingTouches : nested;
    remaining.assign(event->getTouches().begin(), event->getTouches().end());
    // A callback may cancel every touch (which releases them); keep them alive until the end.
    for (Touch* touch : event->getTouches()) {
        touch->retain();
    }
    // By index over the size at the start: listeners added meanwhile wait in _pending.
    size_t count = _entries.size();
    for (size_t i = 0; i < count && !remaining.empty() && !event->isStopped(); ++i) {
        const Entry& entry = _entries[i];
        if (entry.listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) {
            continue;
        }
        auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.listener);
        for (auto it = remaining.begin(); it != remaining.end();) {
            // Checked again for each touch, because the callback for the previous one may have
            // removed or disabled this listener.
            if (_entries[i].removed || !listener->isEnabled()) {
                break;
            }
            // An earlier callback may have finished this touch; a listener told of its beginning
            // now would not hear of its end.
            if (event->getEventCode() == EventTouch::EventCode::BEGAN && (*it)->isFinished()) {
                it = remaining.erase(it);
                continue;
            }
            bool claimed = _deliverTouch(listener, *it, event);
            // With touches A and B and a swallowing listener that takes only A, later listeners
            // are offered just B; once the list is empty the outer loop stops.
            if (claimed && listener->isSwallowTouches()) {
                it = remaining.erase(it);
            } else {
                ++it;
            }
        }
    }
    EventTouch::EventCode code = event->getEventCode();
    // Listeners that were disabled, or that came after a swallow or a stop, were not reached above
    // and may still hold a claim.
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // A later touch may get this touch's address: no listener may keep a finished one.
        for (const Entry& entry : _entries) {
            if (entry.listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
                for (Touch* touch : event->getTouches()) {
                    static_cast<EventListenerTouchOneByOne*>(entry.listener)->unclaim(touch);
                }
            }
        }
    }
    // The plain pointers go before the references that kept the touches alive.
    remaining.clear();
    for (Touch* touch : event->getTouches()) {
        touch->release();
    }
}

void EventDispatcher::_dispatchKeyboardEvent(EventKeyboard* event) {
    size_t count = _entries.size();
    for (size_t i = 0; i < count && !event->isStopped(); ++i) {
        const Entry& entry = _entries[i];
        // Read afresh for each listener, so one removed or disabled by an earlier callback is
        // skipped within the same event.
        if (entry.removed || !entry.listener->isEnabled() ||
            entry.listener->getType() != EventListener::Type::KEYBOARD) {
            continue;
        }
        auto* listener = static_cast<EventListenerKeyboard*>(entry.listener);
        auto& callback = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        // Keys have no claims: each enabled keyboard listener gets the event until one stops it,
        // and a missing callback is passed over.
        if (callback) {
            callback(event->getKeyCode(), event);
        }
    }
}

}  // namespace engine
