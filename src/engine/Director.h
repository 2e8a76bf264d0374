// The Director: the running scene, the shared scheduler, action manager, event dispatcher, view
// and texture cache, and one frame of the main loop.
#pragma once

#include <cstdint>

#include "engine/View.h"
#include "engine/base/Mat4.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// One per process; the desktop run loop calls mainLoop once per displayed frame. Drawing goes
// through a Renderer installed by the SDL backend; without one (tests) frames update only.
class Director {
public:
    static Director* getInstance();
    // Tears everything down (scenes, scheduler, listeners, caches, pending autoreleases); the next
    // getInstance() starts afresh. Tests call it between cases.
    static void purge();

    // The first scene; it starts with the next frame.
    void runWithScene(Scene* scene);
    // Swaps the running scene at the end of the next frame's update (old onExit, new onEnter).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    // Asks the run loop to stop.
    void end() { _ending = true; }
    bool isEnding() const { return _ending; }

    // One frame: main-thread queue and scheduler (actions included) with dt, pending scene change,
    // drawing through the renderer if one is set, then the autorelease pool is drained.
    // Does nothing while the animation is stopped.
    void mainLoop(float dt);
    // Draws the running scene without updating it, also while stopped.
    void drawScene();
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return _animating; }
    // Seconds per frame the run loop aims for.
    void setAnimationInterval(float seconds) { _animationInterval = seconds; }
    float getAnimationInterval() const { return _animationInterval; }
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }
    // Time the last frame spent in the schedulers' update and in visiting the scene for drawing.
    struct FrameTimes {
        int64_t updateMicros = 0;
        int64_t visitMicros = 0;
    };
    const FrameTimes& getLastFrameTimes() const { return _lastFrameTimes; }
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }

    // Not owned; nullptr removes it.
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    View* getView() const { return _view; }
    TextureCache* getTextureCache() const { return _textureCache; }

    // Design resolution, and the part of it on screen.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Perspective camera (60 degree vertical field of view) looking at the centre of the design
    // area from the distance where the z = 0 plane maps 1:1 onto design pixels: world points go to
    // clip space, x and y in -1..1 covering the design area.
    Mat4 getProjection() const;

private:
    Director();
    ~Director();
    void _setNextScene();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    View* _view = nullptr;
    TextureCache* _textureCache = nullptr;
    Renderer* _renderer = nullptr;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _ending = false;
    bool _animating = true;
    bool _nextDeltaTimeZero = false;
    bool _displayStats = false;
    float _animationInterval = 1.0f / 60.0f;
    float _deltaTime = 0.0f;
    uint64_t _totalFrames = 0;
    FrameTimes _lastFrameTimes;

    static Director* _instance;
};

}  // namespace engine
