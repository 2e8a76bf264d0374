// Node hierarchy, transforms, colour cascading, life cycle, scheduling and drawing traversal.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

// Keeps a tree of nodes, caching each node's matrix and displayed opacity and colour, and draws it
// in z order. Transform setters and child changes only set dirty flags; the matrix is rebuilt when
// next read and the child order when next visited. Opacity and colour are instead pushed down at
// once. Entering and leaving the running scene resumes and pauses the node in its scheduler and
// action manager, which it holds by reference count. One arrival counter shared by all nodes
// breaks ties between equal z values.
uint64_t Node::_nextOrderOfArrival = 0;

namespace {
// Treats 255 as 1.0, so multiplying by 255 leaves a channel unchanged. The product is computed as
// int, so it cannot overflow, and the division truncates: 128 * 128 / 255 gives 64.
uint8_t multiplyChannel(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a * b / 255);
}

Color3B multiplyColor(const Color3B& a, const Color3B& b) {
    return {multiplyChannel(a.r, b.r), multiplyChannel(a.g, b.g), multiplyChannel(a.b, b.b)};
}

// The arrival numbers come in as arguments because _orderOfArrival is protected and this free
// function cannot read it.
bool drawsBefore(const Node* a, const Node* b, uint64_t orderA, uint64_t orderB) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && orderA < orderB);
}
}  // namespace

Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Reached when init fails; deleting null after a failed allocation does nothing.
    delete node;
    return nullptr;
}

Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    // Each retain here is matched by a release in the destructor or in the setter that swaps the
    // object.
    _scheduler->retain();
    _actionManager = director->getActionManager();
    _actionManager->retain();
}

Node::~Node() {
    // Both calls go through the managers, so they must run before the releases below.
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : _children) {
        // A child that something else still holds outlives this node, so its back pointer must not
        // be left dangling.
        child->_parent = nullptr;
    }
    _actionManager->release();
    _scheduler->release();
}

bool Node::init() {
    return true;
}

// --- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) {
        addChildHelper(child, child->_localZOrder, child->_tag, child->_name);
    }
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) {
        addChildHelper(child, localZOrder, child->_tag, child->_name);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) {
        addChildHelper(child, localZOrder, tag, child->_name);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) {
        addChildHelper(child, localZOrder, child->_tag, name);
    }
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name) {
    // A child has one parent at a time; to move it, remove it from the old parent first. Otherwise
    // the call only logs and changes nothing.
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child");
        return;
    }
    _children.pushBack(child);
    child->_parent = this;
    child->_localZOrder = localZOrder;
    // Numbers only grow, so among siblings of equal z the one added last sorts last and draws on
    // top.
    child->_orderOfArrival = ++_nextOrderOfArrival;
    child->_tag = tag;
    // Overloads without a name pass the child's own _name by reference, so the assignment would be
    // to itself.
    if (&name != &child->_name) {
        child->_name = name;
    }
    _reorderChildDirty = true;
    // A parent that does not cascade passes 255 and white, the neutral values, which leave the
    // child with its own opacity and colour.
    child->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE);
    // Under a parent that is not running, the child enters later, when the parent's onEnter walks
    // its children.
    if (_running) {
        child->onEnter();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) {
        return;
    }
    // Detaching comes before erasing, so the child is still in the list while its onExit and
    // cleanup run.
    detachChild(child, cleanup);
    _children.eraseObject(child);
}

// Leaves _children alone; the callers take the child out of the list. onExit and cleanup run while
// _parent is still set, so overrides can still reach the parent.
void Node::detachChild(Node* child, bool cleanup) {
    if (_running) {
        child->onExit();
    }
    // Without cleanup the child keeps its actions and callbacks, paused by onExit if it was
    // running, and they resume when it is added to a running parent again.
    if (cleanup) {
        child->cleanup();
    }
    child->_parent = nullptr;
    // Destroy at the end of the frame at the earliest: the caller may be running inside the child.
    child->retain();
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // The lookup returns null when nothing matches, and removeChild ignores null. With duplicate
    // tags only the first match in the current child order is removed.
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The loop walks a local list, so children that onExit or cleanup callbacks add to this node
    // do not disturb the iteration.
    Vector<Node*> old(std::move(_children));
    for (Node* child : old) {
        detachChild(child, cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) {
        return;
    }
    child->_localZOrder = localZOrder;
    // A fresh number puts the child last among siblings of the same z, even when z itself is
    // unchanged.
    child->_orderOfArrival = ++_nextOrderOfArrival;
    _reorderChildDirty = true;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    // The cast gives null when the topmost ancestor is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    // Insertion by binary search and rotation: stable, in place and without allocation.
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        Node* node = *it;
        // The children before it are already sorted, so the search finds the slot for this one and
        // the rotation shifts the later ones right. With z values 0, 2, 1 the last child lands at
        // index 1, giving 0, 1, 2.
        auto position = std::upper_bound(_children.begin(), it, node, [](const Node* a, const Node* b) {
            return drawsBefore(a, b, a->_orderOfArrival, b->_orderOfArrival);
        });
        std::rotate(position, it, it + 1);
    }
    _reorderChildDirty = false;
}

// --- geometry --------------------------------------------------------------------------------

void Node::markTransformDirty() {
    _transformDirty = true;
}

void Node::setPosition(const Vec2& position) {
    if (_position != position) {
        _position = position;
        markTransformDirty();
    }
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint != anchor) {
        _anchorPoint = anchor;
        // The anchor is a fraction of the content size, and its value in points is cached: anchor
        // (0.5, 0.5) on a 200 x 100 node gives (100, 50). setContentSize must recompute it too,
        // since it depends on both.
        _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
        markTransformDirty();
    }
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition != ignore) {
        _ignoreAnchorPointForPosition = ignore;
        markTransformDirty();
    }
}

void Node::setContentSize(const Size& size) {
    if (_contentSize != size) {
        _contentSize = size;
        _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
        markTransformDirty();
    }
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    // Only z changes; x and y rotation set through setRotation3D stay in force.
    _rotation.z = degrees;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
    _rotation = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    _skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    _skewY = degrees;
    markTransformDirty();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().transformRect(
        Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height));
}

Rect Node::getContentBox() const {
    return Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
}

// --- transforms ------------------------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const {
    if (!_transformDirty) {
        return _transform;
    }
    Vec2 translation = _position;
    if (_ignoreAnchorPointForPosition) {
        // Adding the anchor offset cancels the -anchor step of the matrix, so without rotation,
        // scale or skew the node's origin lands exactly on _position.
        translation += _anchorPointInPoints;
    }
    const Vec2& anchor = _anchorPointInPoints;
    // Any x or y rotation or any skew, however small, needs the full matrix product below.
    bool planar = _rotation.x == 0.0f && _rotation.y == 0.0f && _skewX == 0.0f && _skewY == 0.0f;
    if (planar) {
        // The common case written out: translate(position) * rotate * scale * translate(-anchor).
        float radians = degreesToRadians(_rotation.z);
        float c = std::cos(radians);
        // With y pointing up, the negated sine turns clockwise: at 90 degrees the x axis (1, 0)
        // maps to (0, -1).
        float s = -std::sin(radians);  // clockwise positive
        Mat4& m = _transform;
        m = Mat4();
        m.m[0] = c * _scaleX;
        m.m[1] = s * _scaleX;
        m.m[4] = -s * _scaleY;
        m.m[5] = c * _scaleY;
        // Chosen so that the anchor lands on translation. With position (100, 100), anchor (10,
        // 20), 90 degrees and scale 1, the offsets are 80 and 110, and the anchor maps back to
        // (100, 100).
        m.m[12] = translation.x - (m.m[0] * anchor.x + m.m[4] * anchor.y);
        m.m[13] = translation.y - (m.m[1] * anchor.x + m.m[5] * anchor.y);
    } else {
        Mat4 skew;
        skew.m[1] = std::tan(degreesToRadians(_skewY));
        skew.m[4] = std::tan(degreesToRadians(_skewX));
        Mat4 rotation = Mat4::createRotationZ(-degreesToRadians(_rotation.z)) *
                        Mat4::createRotationY(degreesToRadians(_rotation.y)) *
                        Mat4::createRotationX(degreesToRadians(_rotation.x));
        // Read right to left: move the anchor to the origin, scale, rotate, skew, then translate.
        // Changing the order would change how a skewed or unevenly scaled node looks.
        _transform = Mat4::createTranslation(translation.x, translation.y, 0.0f) * skew * rotation *
                     Mat4::createScale(_scaleX, _scaleY, 1.0f) *
                     Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f);
    }
    _transformDirty = false;
    return _transform;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 transform = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) {
        // Each ancestor multiplies from the left, so a point passes through the nearest parent
        // first. Built from current matrices rather than _modelViewTransform, the result includes
        // changes made since the last visit.
        transform = p->getNodeToParentTransform() * transform;
    }
    return transform;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The input is measured from the anchor, so the anchor offset is added to make it relative to
    // the node's origin first.
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

// --- drawing order and visibility ------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder) {
    // Setting the same z keeps the arrival number, so the node does not jump in front of its
    // equals as it would through reorderChild.
    if (_localZOrder == localZOrder) {
        return;
    }
    if (_parent) {
        // The parent must do this, so that it marks its child order dirty.
        _parent->reorderChild(this, localZOrder);
    } else {
        _localZOrder = localZOrder;
    }
}

void Node::setGlobalZOrder(float globalZOrder) {
    _globalZOrder = globalZOrder;
}

void Node::setVisible(bool visible) {
    _visible = visible;
}

// --- opacity and colour ----------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // The displayed value is the product with the parent's: 128 under a cascading parent displayed
    // at 128 shows as 64. getOpacity still returns 128.
    updateDisplayedOpacity(_parent && _parent->_cascadeOpacityEnabled ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = multiplyChannel(_realOpacity, parentOpacity);
    // The recursion stops at a node that does not cascade, so its descendants are unaffected by
    // changes above it.
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) {
        return;
    }
    _cascadeOpacityEnabled = enabled;
    // Turning cascading off passes 255, which returns the children to their own opacity; merely
    // clearing the flag would leave them at the old product.
    uint8_t passed = enabled ? _displayedOpacity : 255;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(passed);
    }
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    updateDisplayedColor(_parent && _parent->_cascadeColorEnabled ? _parent->_displayedColor
                                                                  : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = multiplyColor(_realColor, parentColor);
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) {
        return;
    }
    _cascadeColorEnabled = enabled;
    // White is the neutral factor, as 255 is for opacity.
    Color3B passed = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children) {
        child->updateDisplayedColor(passed);
    }
}

// --- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
    // By index: a child's onEnter may add siblings (which then enter through this loop).
    for (size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->onEnter();
    }
    // _running turns true only after the loop. Until then addChildHelper does not call onEnter
    // itself, so a sibling added by a child's onEnter enters once, through the loop, and not
    // twice.
    resume();
    _running = true;
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their onExit callbacks is not
    // entered into a tree that is leaving.
    _running = false;
    for (size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->cleanup();
    }
}

// --- scheduling ------------------------------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Passing !_running registers the update as paused while the node is outside the running
    // scene; resume in onEnter starts it.
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // The shorter overloads all end in the five-argument one, which supplies the target and the
    // paused state.
    schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // A repeat count of 0 means no further calls after the first, so only the delay matters and
    // the interval is 0.
    schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    _scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (!scheduler) {
        log("Node::setScheduler: null scheduler ignored");
        return;
    }
    if (scheduler == _scheduler) {
        return;
    }
    // Callbacks are dropped, not moved to the new scheduler. This must happen before the swap,
    // since afterwards unscheduleAllCallbacks would no longer reach the old one.
    unscheduleAllCallbacks();
    scheduler->retain();
    _scheduler->release();
    _scheduler = scheduler;
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored");
        return nullptr;
    }
    // An action may be run before the node enters the scene: it is added paused and begins with
    // onEnter.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) {
        _actionManager->removeAction(action);
    }
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    _actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return _actionManager->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return static_cast<size_t>(_actionManager->getNumberOfRunningActionsInTarget(this));
}

void Node::setActionManager(ActionManager* actionManager) {
    if (!actionManager) {
        log("Node::setActionManager: null action manager ignored");
        return;
    }
    if (actionManager == _actionManager) {
        return;
    }
    // As with the scheduler, running actions are stopped rather than carried over, while the old
    // manager is still the one being addressed.
    stopAllActions();
    actionManager->retain();
    _actionManager->release();
    _actionManager = actionManager;
}

EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Hides the whole subtree, whatever the children's own visibility. Returning before beginVisit
    // keeps it paired with endVisit.
    if (!_visible) {
        return;
    }
    renderer.beginVisit();
    // Stored in a member so that the matrix of the last visit stays available afterwards; a hidden
    // node keeps its old one.
    _modelViewTransform = parentTransform * getNodeToParentTransform();
    uint32_t flags = parentFlags | FLAGS_TRANSFORM_DIRTY;
    // Must precede the loops: they rely on negative z values coming first. With z values -1, 0, 2,
    // the first loop draws -1, then this node draws, then 0 and 2 follow.
    sortAllChildren();
    size_t count = _children.size();
    size_t i = 0;
    for (; i < count && _children.at(i)->_localZOrder < 0; ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    drawSelf(renderer, _modelViewTransform, flags);
    for (; i < count; ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    renderer.endVisit();
}

void Node::drawSelf(Renderer& renderer, const Mat4& transform, uint32_t flags) {
    // Only this node's own drawing is queued; its children still go through visit in the usual
    // order. Exactly 0 means no global order.
    if (_globalZOrder != 0.0f) {
        renderer.deferDraw(this, transform, flags, _globalZOrder);
    } else {
        draw(renderer, transform, flags);
    }
}

void Node::draw(Renderer&, const Mat4&, uint32_t) {}

}  // namespace engine
