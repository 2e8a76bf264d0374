// The scene-graph node: transform, children, drawing order, colour, actions and scheduled callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// Everything on screen is a tree of nodes: a node places its children in its own space, passes
// opacity and colour on when asked to, and runs its actions and callbacks only while it is part of
// the running scene.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Passed down Node::visit: the parent's world transform changed since it was last used.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- hierarchy ---------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // The child is detached at once; if nothing else holds it, it is destroyed at the end of the
    // frame, so a node may remove itself from inside its own callback.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Vector<Node*>& getChildren() { return _children; }
    const Vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // The scene this node is attached to, or nullptr.
    Scene* getScene() const;
    // Orders the children by (local z, order of arrival); done lazily before drawing.
    void sortAllChildren();

    // --- geometry ----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, the position places the bottom-left corner instead of the anchor (scenes, layers);
    // rotation and scale still happen about the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The common scale; meaningful when both axes are equal (as the usual engines do).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, positive is clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation.z; }
    // Degrees about the x, y and z axes (z is the 2-D rotation, positive clockwise).
    virtual void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return _rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }
    // The content rectangle in the parent's space (axis-aligned around the transformed box).
    Rect getBoundingBox() const;
    // Where the node shows its content, in its own space: from (0, 0) to its content size, unless
    // a kind of node centres its content on its origin. Scene snapshots report this box.
    virtual Rect getContentBox() const;

    // --- transforms --------------------------------------------------------------------------
    const Mat4& getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- drawing order and visibility --------------------------------------------------------
    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    float getGlobalZOrder() const { return _globalZOrder; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    // --- opacity and colour ------------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    // Recomputes the displayed value from the parent's and passes it on if this node cascades.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- identification ----------------------------------------------------------------------
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // The text a label shows; empty for nodes that show none. Scene snapshots read it.
    virtual std::string getLabelText() const { return {}; }

    // --- life cycle --------------------------------------------------------------------------
    // Called when the node (or an ancestor) joins the running scene: resumes actions and callbacks.
    virtual void onEnter();
    // Called when it leaves: pauses them.
    virtual void onExit();
    bool isRunning() const { return _running; }
    // Stops this node's and its descendants' actions and scheduled callbacks.
    virtual void cleanup();

    // --- scheduling --------------------------------------------------------------------------
    virtual void update(float dt);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Every frame.
    void schedule(std::function<void(float)> callback, const std::string& key);
    // interval 0 calls every frame; scheduling a key again only changes its interval.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const { return _scheduler; }

    // --- actions -----------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void setActionManager(ActionManager* actionManager);
    ActionManager* getActionManager() const { return _actionManager; }

    // The Director's dispatcher, for registering listeners.
    EventDispatcher* getEventDispatcher() const;

    // Pauses or resumes this node's actions and callbacks (not its children's).
    void pause();
    void resume();

    // --- drawing -----------------------------------------------------------------------------
    // Draws the subtree: children with negative local z first, then this node, then the rest.
    virtual void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Emits this node's own commands; transform is its node-to-world matrix.
    virtual void draw(Renderer& renderer, const Mat4& transform, uint32_t flags);

protected:
    Node();

    // Adds without the name/tag bookkeeping of the public overloads.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name);
    // Draws this node now, or queues it when it has a global z order.
    void drawSelf(Renderer& renderer, const Mat4& transform, uint32_t flags);
    void markTransformDirty();
    void detachChild(Node* child, bool cleanup);

    Node* _parent = nullptr;
    Vector<Node*> _children;
    bool _reorderChildDirty = false;
    uint64_t _orderOfArrival = 0;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    Vec3 _rotation;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    // Node-to-world matrix computed by the last visit.
    Mat4 _modelViewTransform;

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    bool _visible = true;
    bool _running = false;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor;
    Color3B _displayedColor;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    int _tag = INVALID_TAG;
    std::string _name;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;

private:
    static uint64_t _nextOrderOfArrival;
};

}  // namespace engine
