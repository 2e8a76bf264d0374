// vorn::Button: touch handling, the press-state transitions and their feedback animations.
#include "vorn/Button.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/Director.h"
#include "engine/EaseActions.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Touch.h"
#include "vorn/NodeHelpers.h"

namespace vorn {

namespace {

// Turns touches into button presses. The touch handlers work out whether a finger is down and
// whether it is inside the zone, and _updatePressState compares that pair with the stored one to
// start feedback and hover callbacks. The action and the press and release callbacks run outside
// that comparison. Listening lasts from onEnter to onExit. Locks refuse new touches, and taking a
// new lock ends a running press through forceRelease, which clears the touching flag so that the
// later lift does nothing.
enum class Transition { NONE, PRESS, RELEASE };

// Only a change into or out of "touching inside" is a visible transition.
Transition transitionBetween(bool wasTouching, bool wasInside, bool touching, bool inside) {
    // A finger sliding out goes from (true, true) to (true, false), a RELEASE, and sliding back in
    // is a PRESS. Lifting it outside goes from (true, false) to (false, false), which is NONE, so
    // the release feedback does not run twice.
    const bool wasPressed = wasTouching && wasInside;
    const bool pressed = touching && inside;
    if (!wasPressed && pressed) {
        return Transition::PRESS;
    }
    if (wasPressed && !pressed) {
        return Transition::RELEASE;
    }
    return Transition::NONE;
}

}  // namespace

Button* Button::create(std::function<void()> action, engine::Node* content,
                       const ButtonPressBehaviour& behaviour, int touchPriority) {
    auto* button = new (std::nothrow) Button();
    // Null content or a failed base init gives a null result. A successful button is autoreleased,
    // so the caller must add it to a parent or retain it to keep it.
    if (button != nullptr && button->initWithContent(std::move(action), content, behaviour, touchPriority)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

ButtonPressBehaviour Button::createScalePressBehaviour(float duration, float scale) {
    ButtonPressBehaviour behaviour;
    behaviour.kind = ButtonPressBehaviour::KIND_SCALE;
    behaviour.duration = duration;
    behaviour.scale = scale;
    return behaviour;
}

ButtonPressBehaviour Button::createContentChangePressBehaviour(engine::Node* pressedContent, float duration) {
    ButtonPressBehaviour behaviour;
    behaviour.kind = ButtonPressBehaviour::KIND_CONTENT_CHANGE;
    behaviour.duration = duration;
    behaviour.pressedContent = pressedContent;
    return behaviour;
}

ButtonPressBehaviour Button::createEmptyPressBehaviour() {
    // The default kind is KIND_EMPTY, for which _runFeedback does nothing; hover and press
    // callbacks still run.
    return ButtonPressBehaviour();
}

Button::~Button() {
    // Covers a button destroyed without onExit: the listener's handlers capture this and must not
    // outlive it.
    if (_touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
    }
}

bool Button::initWithContent(std::function<void()> action, engine::Node* content,
                             const ButtonPressBehaviour& behaviour, int touchPriority) {
    if (!TweenNode::init() || content == nullptr) {
        return false;
    }
    _action = std::move(action);
    _content = content;
    _pressBehaviour = behaviour;
    _touchPriority = touchPriority;
    _touching = false;
    _inside = false;
    // Scale feedback acts on this container, not on the button or the content. The content keeps
    // its own scale, and the touch zone, computed from the button's transform, does not grow
    // during a press.
    _container = engine::Node::create();
    _container->setCascadeOpacityEnabled(true);
    addChild(_container);
    _container->addChild(content);
    _container->setContentSize(content->getContentSize());
    setContentSize(content->getContentSize());
    if (_pressBehaviour.kind == ButtonPressBehaviour::KIND_CONTENT_CHANGE && _pressBehaviour.pressedContent) {
        _container->addChild(_pressBehaviour.pressedContent);
        _pressBehaviour.pressedContent->setVisible(false);
    }
    return true;
}

void Button::onEnter() {
    TweenNode::onEnter();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return _onTouchBegan(touch);
    };
    _touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { _onTouchMoved(touch); };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { _onTouchEnded(touch); };
    _touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) { _onTouchEnded(touch); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        _touchListener.get(), _touchPriority);
}

void Button::onExit() {
    TweenNode::onExit();
    if (_touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
        _touchListener.reset();
    }
}

void Button::setTouchZone(float minX, float maxX, float minY, float maxY) {
    _touchZone = {minX, maxX, minY, maxY};
}

void Button::lock(int id) {
    if (std::find(_locks.begin(), _locks.end(), id) != _locks.end()) {
        return;
    }
    // A repeated id has already returned, so each id is stored at most once and a single unlock
    // clears it. A new id releases even an idle button, so onRelease(false) can arrive without a
    // press.
    _locks.push_back(id);
    forceRelease();
}

void Button::unlock(int id) {
    const auto found = std::find(_locks.rbegin(), _locks.rend(), id);
    if (found != _locks.rend()) {
        // A reverse iterator's base is one element further on, hence the step first. With locks 4,
        // 7, 9 and id 7, the base of the stepped iterator points at 7 itself.
        _locks.erase(std::next(found).base());
    }
}

void Button::removeAllLocks() {
    _locks.clear();
}

void Button::setAllowMultitouchCheck(std::function<bool()> check) {
    // An empty function is tested before it is called, so passing one simply refuses second
    // fingers.
    _multitouchCheck = std::move(check);
    _hasMultitouchCheck = true;
}

void Button::registerOnPressAndOnRelease(std::function<void()> onPress, std::function<void(bool)> onRelease) {
    _onPress = std::move(onPress);
    _onRelease = std::move(onRelease);
    _hasPressCallbacks = true;
}

void Button::unregisterOnPressAndOnRelease() {
    _onPress = nullptr;
    _onRelease = nullptr;
    _hasPressCallbacks = false;
}

void Button::registerOnHoverAndOnUnhover(std::function<void()> onHover, std::function<void()> onUnhover) {
    _onHover = std::move(onHover);
    _onUnhover = std::move(onUnhover);
    _hasHoverCallbacks = true;
}

void Button::unregisterOnHoverAndOnUnhover() {
    _onHover = nullptr;
    _onUnhover = nullptr;
    _hasHoverCallbacks = false;
}

void Button::forceRelease() {
    _updatePressState(false, false);
    if (_hasPressCallbacks && _onRelease) {
        _onRelease(false);
    }
}

void Button::trigger() {
    if (_action) {
        _action();
    }
}

engine::Rect Button::getContentBox() const {
    const engine::Size& size = getContentSize();
    return engine::Rect(size.width * _touchZone[0], size.height * _touchZone[2],
                        size.width * (_touchZone[1] - _touchZone[0]),
                        size.height * (_touchZone[3] - _touchZone[2]));
}

bool Button::_containsPoint(const engine::Vec2& worldPoint) const {
    const engine::Size& size = getContentSize();
    // The zone's opposite corners in world space, bounds inclusive. With a content width of 200
    // and the default factors, local x runs from -100 to 100.
    const engine::Vec2 c1 =
        convertToWorldSpace(engine::Vec2(size.width * _touchZone[0], size.height * _touchZone[2]));
    const engine::Vec2 c2 =
        convertToWorldSpace(engine::Vec2(size.width * _touchZone[1], size.height * _touchZone[3]));
    return c1.x <= worldPoint.x && worldPoint.x <= c2.x && c1.y <= worldPoint.y && worldPoint.y <= c2.y;
}

void Button::_updatePressState(bool touching, bool inside) {
    const Transition transition = transitionBetween(_touching, _inside, touching, inside);
    // Stored before any callback runs, so a callback that reads the state or calls forceRelease
    // sees the new values and cannot repeat this transition.
    _touching = touching;
    _inside = inside;
    if (transition == Transition::NONE) {
        return;
    }
    _runFeedback(transition == Transition::PRESS);
    if (_hasHoverCallbacks) {
        if (inside) {
            if (_onHover) _onHover();
        } else if (_onUnhover) {
            _onUnhover();
        }
    }
}

void Button::_runFeedback(bool press) {
    if (_pressBehaviour.kind == ButtonPressBehaviour::KIND_SCALE) {
        // Stops the earlier feedback, so that two scale actions never compete for the container.
        _container->stopActionByTag(FEEDBACK_ACTION_TAG);
        if (!press) {
            // A release during the press animation first completes the press, so every release
            // shrinks back from the full pressed scale.
            _container->setScale(_pressBehaviour.scale);
        }
        engine::Action* scale = engine::EaseSineInOut::create(
            engine::ScaleTo::create(_pressBehaviour.duration, press ? _pressBehaviour.scale : 1.0f));
        scale->setTag(FEEDBACK_ACTION_TAG);
        _container->runAction(scale);
        return;
    }
    engine::Node* pressed = _pressBehaviour.pressedContent;
    if (_pressBehaviour.kind != ButtonPressBehaviour::KIND_CONTENT_CHANGE || pressed == nullptr) {
        return;
    }
    // Without a duration the two contents swap at once. In the fading case below, the normal
    // content stays visible underneath.
    if (_pressBehaviour.duration == 0.0f) {
        _content->setVisible(!press);
        pressed->setVisible(press);
        return;
    }
    pressed->stopActionByTag(FEEDBACK_ACTION_TAG);
    engine::Action* fade = nullptr;
    if (press) {
        pressed->setVisible(true);
        // Both fades start from a fixed opacity, 0 for a press and 255 for a release, even when
        // they interrupt the opposite fade.
        pressed->setOpacity(0);
        fade = engine::EaseSineInOut::create(engine::FadeTo::create(_pressBehaviour.duration, 255));
    } else {
        pressed->setOpacity(255);
        // Hiding comes last in the sequence, so the pressed content stays visible until it has
        // faded out.
        fade = engine::Sequence::create(
            engine::EaseSineInOut::create(engine::FadeTo::create(_pressBehaviour.duration, 0)),
            engine::Hide::create());
    }
    fade->setTag(FEEDBACK_ACTION_TAG);
    pressed->runAction(fade);
}

bool Button::_onTouchBegan(engine::Touch* touch) {
    const int id = touch->getId();
    // Finger 0 may press, finger 1 needs a check that returns true, and higher ids are refused.
    const bool fingerAllowed =
        id == 0 || (id == 1 && _hasMultitouchCheck && _multitouchCheck && _multitouchCheck());
    if (!fingerAllowed || !isNodeVisibleInSceneGraph(this) || !_locks.empty() ||
        !_containsPoint(touch->getLocation())) {
        return false;
    }
    _updatePressState(true, true);
    if (_hasPressCallbacks && _onPress) {
        _onPress();
    }
    return true;
}

void Button::_onTouchMoved(engine::Touch* touch) {
    // After forceRelease, further moves of the same finger must not press the button again.
    if (_touching) {
        _updatePressState(true, _containsPoint(touch->getLocation()));
    }
}

void Button::_onTouchEnded(engine::Touch*) {
    if (!_touching) {
        return;
    }
    // Read before the reset below clears it, because onRelease reports whether the finger lifted
    // inside. The action runs first, while the button still counts as pressed; the visual release
    // and onRelease follow.
    const bool inside = _inside;
    if (inside && _action) {
        _action();
    }
    _updatePressState(false, false);
    if (_hasPressCallbacks && _onRelease) {
        _onRelease(inside);
    }
}

}  // namespace vorn
