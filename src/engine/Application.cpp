// Registration of the one application object.
#include "engine/Application.h"

#include "engine/Director.h"
#include "engine/base/Log.h"

namespace engine {

// Registers the most recently constructed application as the global instance and lets a fatal
// problem mark the run as failed before asking the Director to end it.
Application* Application::_instance = nullptr;

Application::Application() {
    if (_instance) {
        log("Application: a second application object replaces the first");
    }
    _instance = this;
}

Application::~Application() {
    // An application that was already replaced must not unregister its successor.
    if (_instance == this) {
        _instance = nullptr;
    }
}

void Application::failToRun(const std::string& reason) {
    log("%s", reason.c_str());
    _failedToRun = true;
    Director::getInstance()->end();
}

}  // namespace engine
