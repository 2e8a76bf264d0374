// Design-resolution mapping and raw input entry of the View.
#include "engine/View.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"

namespace engine {

// Fits the design area into the frame and turns raw platform input into engine events. Each change
// of frame size or design resolution recomputes the scales and the viewport rectangle, and both
// touch positions and the visible area are derived from those. A touch enters _activeTouches when
// it begins, is looked up there by raw id as it moves, and leaves the map when it ends or is
// cancelled; the map owns one reference to it in between. Events reach listeners through the
// Director's dispatcher.
View::View() = default;

View::~View() {
    for (auto& [id, touch] : _activeTouches) {
        touch->release();
    }
}

void View::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    _updateDesignResolution();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A refused size leaves the earlier resolution and policy in force.
    if (width <= 0.0f || height <= 0.0f) {
        log("View: design resolution %gx%g ignored", width, height);
        return;
    }
    _designResolutionSize = Size(width, height);
    _policy = policy;
    _updateDesignResolution();
}

void View::_updateDesignResolution() {
    const Size& design = _designResolutionSize;
    // Until both sizes are known, the scale stays 1 and the viewport is the whole frame, so the
    // divisions by the scales elsewhere remain defined.
    if (design.width <= 0.0f || design.height <= 0.0f || _frameSize.width <= 0.0f ||
        _frameSize.height <= 0.0f) {
        _scaleX = _scaleY = 1.0f;
        _viewportRect = Rect(0.0f, 0.0f, _frameSize.width, _frameSize.height);
        return;
    }
    _scaleX = _frameSize.width / design.width;
    _scaleY = _frameSize.height / design.height;
    // For a 500x400 design in a 1000x600 frame the scales are 2 and 1.5. SHOW_ALL takes 1.5,
    // giving a 750x600 viewport at x 125; NO_BORDER takes 2, giving 1000x800 at y -100; EXACT_FIT
    // keeps both.
    if (_policy == ResolutionPolicy::SHOW_ALL) {
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
    } else if (_policy == ResolutionPolicy::NO_BORDER) {
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
    }
    float width = design.width * _scaleX;
    float height = design.height * _scaleY;
    _viewportRect =
        Rect((_frameSize.width - width) * 0.5f, (_frameSize.height - height) * 0.5f, width, height);
}

Size View::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER && _designResolutionSize.width > 0.0f) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designResolutionSize.width > 0.0f ? _designResolutionSize : _frameSize;
}

Vec2 View::getVisibleOrigin() const {
    // In the 1000x600 example the visible size is 500x300, so the origin is (0, 50): 50 design
    // pixels are cut off at the bottom and at the top.
    if (_policy == ResolutionPolicy::NO_BORDER && _designResolutionSize.width > 0.0f) {
        Size visible = getVisibleSize();
        return {(_designResolutionSize.width - visible.width) * 0.5f,
                (_designResolutionSize.height - visible.height) * 0.5f};
    }
    return Vec2::ZERO;
}

// Flips y first, because the viewport is measured from the frame's bottom-left, then removes the
// viewport's offset and scale. Points on the borders give coordinates outside the design area.
Vec2 View::convertFramePointToDesign(float x, float y) const {
    return {(x - _viewportRect.origin.x) / _scaleX,
            (_frameSize.height - y - _viewportRect.origin.y) / _scaleY};
}

// Returns the lowest index no active touch uses, so an index is reused after its touch ends: with
// 0 and 2 down, the next touch gets 1. Returns -1 when all MAX_TOUCHES are taken.
int View::_allocateTouchIndex() const {
    for (int index = 0; index < MAX_TOUCHES; ++index) {
        bool used = std::any_of(_activeTouches.begin(), _activeTouches.end(),
                                [index](const auto& entry) { return entry.second->getId() == index; });
        if (!used) {
            return index;
        }
    }
    return -1;
}

void View::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    _event.touches().clear();
    for (int i = 0; i < num; ++i) {
        // A repeated begin for an id that is still down would overwrite the map entry and lose its
        // reference.
        if (_activeTouches.count(ids[i]) != 0) {
            continue;
        }
        if (!_viewportRect.containsPoint(Vec2(xs[i], _frameSize.height - ys[i]))) {
            continue;
        }
        int index = _allocateTouchIndex();
        // A touch beyond the limit is not recorded, so its later moves and end find no entry and
        // are skipped.
        if (index < 0) {
            continue;
        }
        auto* touch = new Touch();
        touch->setTouchInfo(index, convertFramePointToDesign(xs[i], ys[i]));
        _pointer = touch->getLocation();
        // Stored before the next loop pass, so that another touch in the same batch gets a
        // different index.
        _activeTouches[ids[i]] = touch;
        _event.touches().push_back(touch);
    }
    _dispatch(EventTouch::EventCode::BEGAN);
}

// Only records the position; no event is sent and the viewport is not checked.
void View::handlePointerMove(float x, float y) {
    _pointer = convertFramePointToDesign(x, y);
}

void View::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    _event.touches().clear();
    for (int i = 0; i < num; ++i) {
        auto it = _activeTouches.find(ids[i]);
        if (it != _activeTouches.end()) {
            it->second->moveTo(convertFramePointToDesign(xs[i], ys[i]));
            _pointer = it->second->getLocation();
            _event.touches().push_back(it->second);
        }
    }
    _dispatch(EventTouch::EventCode::MOVED);
}

void View::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    _handleTouchesFinish(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void View::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    _handleTouchesFinish(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

// Shared by end and cancel, which differ only in the event code.
void View::_handleTouchesFinish(EventTouch::EventCode code, int num, intptr_t ids[], float xs[], float ys[]) {
    _event.touches().clear();
    for (int i = 0; i < num; ++i) {
        auto it = _activeTouches.find(ids[i]);
        if (it != _activeTouches.end()) {
            it->second->moveTo(convertFramePointToDesign(xs[i], ys[i]));
            // Marked before the dispatch, so listeners already see the touch as finished.
            it->second->markFinished();
            _event.touches().push_back(it->second);
            // Erased before the dispatch but released after it: a listener that calls
            // cancelAllTouches will not find the touch and release it again, while the object
            // stays alive for the callbacks.
            _activeTouches.erase(it);
        }
    }
    _dispatch(code);
    for (Touch* touch : _event.touches()) {
        touch->release();
    }
    _event.touches().clear();
}

void View::cancelAllTouches() {
    // Its own event: this may be called from inside a touch callback, while _event is in use.
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::CANCELLED);
    for (auto& [id, touch] : _activeTouches) {
        touch->markFinished();
        event.touches().push_back(touch);
    }
    // The local event now carries the map's references. Emptying the map first makes a nested call
    // find nothing, so each touch is released once, below.
    _activeTouches.clear();
    if (!event.getTouches().empty()) {
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    for (Touch* touch : event.getTouches()) {
        touch->release();
    }
}

void View::_dispatch(EventTouch::EventCode code) {
    // Nothing is sent when every touch of the batch was skipped, such as a move of an unknown id.
    if (_event.getTouches().empty()) {
        return;
    }
    _event.setEventCode(code);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&_event);
}

bool View::handleKey(KeyCode keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    return event.isStopped();
}

}  // namespace engine
