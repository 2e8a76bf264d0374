// HostFixture: a desktop host on the real Director, with its events and launched commands recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "host/desktop/DesktopHost.h"
#include "support/DesignTouches.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"

// One event as the host sent it.
struct SentEvent {
    std::string name, a1, a2, a3;
    bool operator==(const SentEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SentEvent& event) {
    return out << event.name << "(" << event.a1 << ", " << event.a2 << ", " << event.a3 << ")";
}

// Collects events from any thread (the link's network thread included).
class EventRecorder {
public:
    HostEventSink sink() {
        return [this](const std::string& name, const std::string& a1, const std::string& a2,
                      const std::string& a3) {
            std::lock_guard lock(_mutex);
            _events.push_back({name, a1, a2, a3});
        };
    }
    std::vector<SentEvent> events() const {
        std::lock_guard lock(_mutex);
        return _events;
    }
    std::vector<SentEvent> named(const std::string& name) const {
        std::vector<SentEvent> matching;
        for (const SentEvent& event : events())
            if (event.name == name) matching.push_back(event);
        return matching;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _events.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<SentEvent> _events;
};

// A 1280 x 720 design area on a 640 x 360 frame (scale 0.5), a running scene with the game's own
// touch and key listeners (which must see nothing while a dialog is open), a temporary writable
// directory, the host's locale texts, and a host whose events and commands are recorded.
class HostFixture : public ::testing::Test {
protected:
    static constexpr float WIDTH = 1280.0f;
    static constexpr float HEIGHT = 720.0f;

    void SetUp() override {
        engine::Director::purge();
        LOCALE = {{"host_ok", "OK"},
                  {"host_cancel", "Cancel"},
                  {"host_send", "Send"},
                  {"host_reset", "Start afresh"},
                  {"host_close", "Close"},
                  {"host_please_wait", "Please wait"},
                  {"host_storage_corruption_title", "Saved game damaged"},
                  {"host_storage_corruption_text", "Your saved game seems to be damaged."},
                  {"host_storage_corruption_email", "E-mail address"},
                  {"host_feedback_request_success", "Thank you!"},
                  {"host_video_ad_title", "Reward video"},
                  {"host_video_ad_text", "Your reward is on its way"},
                  {"host_snapshots_title", "Saved games"},
                  {"host_snapshots_save", "Save"},
                  {"host_snapshots_load", "Load"},
                  {"host_multiplayer_title", "Two players"},
                  {"host_multiplayer_waiting", "Waiting for the other player"},
                  {"host_multiplayer_address", "Address of the other player"},
                  {"menu_level", "Level"}};
        engine::View* view = director()->getView();
        view->setFrameSize(WIDTH / 2, HEIGHT / 2);
        view->setDesignResolutionSize(WIDTH, HEIGHT, engine::ResolutionPolicy::SHOW_ALL);
        director()->runWithScene(engine::Scene::create());
        addGameListeners();
        frames(1);
        _host = makeHost({});
    }

    void TearDown() override {
        _host.reset();
        _extraHosts.clear();
        engine::Director::purge();
        LOCALE.clear();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }

    std::unique_ptr<DesktopHost> makeHost(HostOptions options, EventRecorder* recorder = nullptr) {
        return std::make_unique<DesktopHost>(std::move(options), (recorder ? recorder : &_events)->sink(),
                                             [this](const std::vector<std::string>& argv) {
                                                 _commands.push_back(argv);
                                                 return true;
                                             });
    }

    // Listeners like a scene's, registered after a scene change removed them all.
    void addGameListeners() {
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++_gameTouches;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++_gameKeys; };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }

    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) director()->mainLoop(dt);
    }

    // A tap at a design point, through the View as the window's input arrives.
    void tap(const engine::Vec2& design) {
        touchDown(design.x, design.y, 7);
        touchUp(design.x, design.y, 7);
    }

    void tapButton(size_t index) { tap(_host->getDialogs().buttonCentre(index)); }

    void key(engine::KeyCode code) {
        director()->getView()->handleKey(code, true);
        director()->getView()->handleKey(code, false);
    }

    // Runs frames until the condition holds or a few seconds have passed (network answers).
    bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TemporaryStore _store;
    EventRecorder _events;
    std::vector<std::vector<std::string>> _commands;
    std::unique_ptr<DesktopHost> _host;
    std::vector<std::unique_ptr<DesktopHost>> _extraHosts;
    int _gameTouches = 0;
    int _gameKeys = 0;
};
