// The Director's services, scene switching and frame loop.
#include "engine/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/View.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Owns the engine's shared services and drives a frame: the scheduler runs first, then a pending
// scene change is applied, then the running scene is visited, and last the autorelease pool is
// drained. Scene changes are only recorded when requested and take effect inside mainLoop, so a
// scene is not torn down while the scheduler is still running its callbacks. The Director holds
// one reference on the running scene and one on the pending scene.
constexpr float FIELD_OF_VIEW_DEGREES = 60.0f;
}

Director* Director::_instance = nullptr;

Director* Director::getInstance() {
    if (!_instance) {
        new Director();  // registers itself first, so services created below may ask for it
    }
    return _instance;
}

// The second drain frees what was autoreleased after the destructor's own drain, while the
// services were going down.
void Director::purge() {
    delete _instance;
    AutoreleasePool::getInstance()->clear();
}

Director::Director() {
    _instance = this;
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    ActionManager* actionManager = _actionManager;
    // Actions have no step of their own in mainLoop; they advance inside the scheduler's update
    // through this callback. It captures the bare pointer and retains nothing, so it must be
    // unscheduled before the action manager goes.
    _scheduler->scheduleUpdate([actionManager](float dt) { actionManager->update(dt); }, _actionManager,
                               Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = new EventDispatcher();
    _view = new View();
    _textureCache = new TextureCache();
}

// _instance stays set until the last line, so scene exit code and destructors that call
// getInstance() still reach this object instead of creating a second one. Scenes and pooled
// objects go first, while every service still exists.
Director::~Director() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
        _runningScene = nullptr;
    }
    if (_nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
    AutoreleasePool::getInstance()->clear();
    delete _view;
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->release();
    // Others may hold the scheduler beyond this release, as a running HTTP transfer does, so its
    // callbacks are dropped explicitly before the action manager they use is released.
    _scheduler->unscheduleAll();
    _scheduler->release();
    _actionManager->removeAllActions();
    _actionManager->release();
    delete _textureCache;
    _instance = nullptr;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene ignored");
        return;
    }
    if (_runningScene) {
        log("Director::runWithScene: a scene is already running; replacing it");
    }
    replaceScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene ignored");
        return;
    }
    // Retaining before releasing keeps the scene alive when the same one is requested twice. Of
    // several requests in one frame the last wins, and the earlier ones never enter.
    scene->retain();
    if (_nextScene) {
        _nextScene->release();
    }
    _nextScene = scene;
}

// Needs a pending scene. Its reference passes to _runningScene without another retain.
void Director::_setNextScene() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        // Freed with this frame's pool, after the new scene has entered.
        _runningScene->autorelease();
    }
    _runningScene = _nextScene;
    // Cleared before onEnter, so a replaceScene() made there is kept for the next frame.
    _nextScene = nullptr;
    _runningScene->onEnter();
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        return;
    }
    if (_nextDeltaTimeZero) {
        dt = 0.0f;
        _nextDeltaTimeZero = false;
    }
    _deltaTime = dt;
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    const Clock::time_point start = Clock::now();
    _scheduler->update(dt);
    if (_nextScene) {
        _setNextScene();
    }
    // Taken after the scene change, so updateMicros includes the old scene's exit and the new
    // one's entry.
    const Clock::time_point updated = Clock::now();
    if (_renderer && _runningScene) {
        _runningScene->visit(*_renderer, Mat4::IDENTITY, 0);
    }
    _lastFrameTimes = {micros(updated - start), micros(Clock::now() - updated)};
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
}

// A pending scene stays pending here, and neither the frame count nor the delta time changes.
void Director::drawScene() {
    if (_renderer && _runningScene) _runningScene->visit(*_renderer, Mat4::IDENTITY, 0);
    AutoreleasePool::getInstance()->clear();
}

void Director::startAnimation() {
    if (!_animating) {
        _animating = true;
        // The time spent stopped must not arrive as one huge step.
        _nextDeltaTimeZero = true;
    }
}

void Director::stopAnimation() {
    _animating = false;
}

Size Director::getWinSize() const {
    const Size& design = _view->getDesignResolutionSize();
    return design.width > 0.0f ? design : _view->getFrameSize();
}

Size Director::getVisibleSize() const {
    return _view->getVisibleSize();
}

Vec2 Director::getVisibleOrigin() const {
    return _view->getVisibleOrigin();
}

Mat4 Director::getProjection() const {
    Size win = getWinSize();
    if (win.width <= 0.0f || win.height <= 0.0f) {
        return Mat4::IDENTITY;
    }
    // At this distance the 60 degree frustum is exactly the design height wide at z = 0.
    float eyeZ = win.height * 0.5f / std::tan(degreesToRadians(FIELD_OF_VIEW_DEGREES * 0.5f));
    // For a 960 x 640 design eyeZ is 320 / tan(30°), about 554, and farZ about 554 + 1920 = 2474.
    float farZ = eyeZ + 2.0f * std::max(win.width, win.height);
    Mat4 projection = Mat4::createPerspective(FIELD_OF_VIEW_DEGREES, win.width / win.height, 1.0f, farZ);
    Vec3 centre(win.width * 0.5f, win.height * 0.5f, 0.0f);
    Mat4 view = Mat4::createLookAt(centre + Vec3(0.0f, 0.0f, eyeZ), centre, Vec3(0.0f, 1.0f, 0.0f));
    return projection * view;
}

}  // namespace engine
