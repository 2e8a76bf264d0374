// Registration of a scene's touch and keyboard listeners at a fixed priority, switched off.
#include "scenes/common/SceneInput.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"

// Creates listeners, fills in the handlers and hands them to the dispatcher in the disabled state.
// Disabling comes before registration, so no event can reach a handler in between. The returned
// pointer is what the caller later uses to switch the listener on. No node is passed along, only a
// priority, so nothing here ties the listener to the scene's lifetime.
engine::EventListenerTouchOneByOne* SceneInput::addDisabledTouchListener(int priority, TouchBegan began,
                                                                         TouchHandler moved,
                                                                         TouchHandler ended) {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    listener->setEnabled(false);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                             priority);
    return listener;
}

engine::EventListenerKeyboard* SceneInput::addDisabledKeyboardListener(int priority, KeyHandler released) {
    engine::EventListenerKeyboard* listener = engine::EventListenerKeyboard::create();
    // Only the release of a key is handled; pressing it triggers nothing here.
    listener->onKeyReleased = std::move(released);
    listener->setEnabled(false);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                             priority);
    return listener;
}
