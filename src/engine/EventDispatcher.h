// Delivers touch and keyboard events to listeners in order of their fixed priority.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/EventListener.h"
#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventKeyboard;
class EventListenerTouchOneByOne;
class EventTouch;
class Touch;

// Lower priority values are asked first, equal priorities in order of registration. Listeners
// added or removed while an event is being dispatched take part from the next event on; a removed
// listener is released only after the dispatch has finished.
class EventDispatcher : public Ref {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();
    // A disabled dispatcher drops every event (used while scenes change).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Listeners currently registered (not counting ones removed during a dispatch).
    size_t getListenerCount() const;

    void dispatchEvent(Event* event);

private:
    struct Entry {
        EventListener* listener;
        int priority;
        uint64_t order;
        bool removed;
    };

    void _dispatchTouchEvent(EventTouch* event);
    // True when the listener took the touch (began returned true, or it had claimed it before).
    bool _deliverTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    void _dispatchKeyboardEvent(EventKeyboard* event);
    // Applies the additions and removals made during a dispatch.
    void _flushChanges();
    void _sortIfNeeded();
    void _removeMatching(const std::function<bool(const EventListener*)>& matches);

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    uint64_t _nextOrder = 0;
    int _dispatchDepth = 0;
    bool _dirty = false;
    bool _enabled = true;
    // Scratch list of the touches still to deliver, reused between events.
    std::vector<Touch*> _remainingTouches;
};

}  // namespace engine
