// vorn::Button: the game's touchable control with press feedback, lock ids and callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/EventListenerTouchOneByOne.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "vorn/ButtonPressBehaviour.h"
#include "vorn/TweenNode.h"

namespace engine {
class Touch;
}  // namespace engine

namespace vorn {

// Wraps any content centred on its origin and fires its action when a first finger lifts inside
// it. Popups, scene transitions and the tutorial disable buttons through independent lock ids,
// so none of them has to know whether another one still holds a button.
class Button : public TweenNode {
public:
    // Tag of the feedback action on the container or pressed content.
    static constexpr int FEEDBACK_ACTION_TAG = 0;

    static Button* create(std::function<void()> action, engine::Node* content,
                          const ButtonPressBehaviour& behaviour, int touchPriority);
    static ButtonPressBehaviour createScalePressBehaviour(float duration, float scale);
    static ButtonPressBehaviour createContentChangePressBehaviour(engine::Node* pressedContent,
                                                                  float duration);
    static ButtonPressBehaviour createEmptyPressBehaviour();
    ~Button() override;

    void onEnter() override;
    void onExit() override;

    // In factors of the content size, relative to the origin; default -0.5, 0.5, -0.5, 0.5.
    void setTouchZone(float minX, float maxX, float minY, float maxY);
    // The touch zone.
    engine::Rect getContentBox() const override;

    // Holding an id for the first time also ends a running press.
    void lock(int id);
    void unlock(int id);
    void removeAllLocks();
    bool isLocked() const { return !_locks.empty(); }

    // Decides whether a second finger may press this button.
    void setAllowMultitouchCheck(std::function<bool()> check);
    void registerOnPressAndOnRelease(std::function<void()> onPress, std::function<void(bool)> onRelease);
    void unregisterOnPressAndOnRelease();
    // Called after every visual press and release (also when the finger slides out and back in).
    void registerOnHoverAndOnUnhover(std::function<void()> onHover, std::function<void()> onUnhover);
    void unregisterOnHoverAndOnUnhover();

    // Ends a press without firing the action; on release(false) is called even when not pressed.
    void forceRelease();
    // Fires the action as if the button had been tapped.
    void trigger();

    engine::Node* getContent() const { return _content; }
    engine::Node* getContainer() const { return _container; }
    int getTouchPriority() const { return _touchPriority; }
    bool isTouching() const { return _touching; }
    bool isInside() const { return _inside; }

protected:
    Button() = default;
    bool initWithContent(std::function<void()> action, engine::Node* content,
                         const ButtonPressBehaviour& behaviour, int touchPriority);

private:
    bool _containsPoint(const engine::Vec2& worldPoint) const;
    void _updatePressState(bool touching, bool inside);
    void _runFeedback(bool press);
    bool _onTouchBegan(engine::Touch* touch);
    void _onTouchMoved(engine::Touch* touch);
    void _onTouchEnded(engine::Touch* touch);

    std::function<void()> _action;
    engine::Node* _content = nullptr;
    ButtonPressBehaviour _pressBehaviour;
    int32_t _touchPriority = 0;
    // Held, because the scene transition removes every listener from the dispatcher while the
    // button is still on the scene; onExit must not then touch a freed listener.
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    bool _touching = false;
    bool _inside = false;
    engine::Node* _container = nullptr;
    std::vector<int32_t> _locks;
    std::array<float, 4> _touchZone{-0.5f, 0.5f, -0.5f, 0.5f};
    std::function<bool()> _multitouchCheck;
    bool _hasMultitouchCheck = false;
    std::function<void()> _onPress;
    std::function<void(bool)> _onRelease;
    bool _hasPressCallbacks = false;
    std::function<void()> _onHover;
    std::function<void()> _onUnhover;
    bool _hasHoverCallbacks = false;
};

}  // namespace vorn
