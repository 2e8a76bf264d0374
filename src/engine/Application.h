// The application object the engine calls at launch, when the app goes to or returns from the
// background and when its window loses or regains the focus.
#pragma once

#include <string>

namespace engine {

// The game derives its application class from this; the desktop run loop (in the SDL backend)
// calls the hooks. Exactly one instance exists while the program runs.
class Application {
public:
    enum class Platform { LINUX, ANDROID, IOS };

    static Application* getInstance() { return _instance; }

    virtual ~Application();

    // Builds the first scene; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // Another window took the keyboard: the app is still seen (and keeps running), only not played.
    virtual void applicationDidLoseFocus() {}
    virtual void applicationDidGainFocus() {}

    Platform getTargetPlatform() const { return Platform::LINUX; }

    // Something the game cannot do without is damaged or missing: logs the reason and ends the
    // run, which then exits with a failure status.
    void failToRun(const std::string& reason);
    bool hasFailedToRun() const { return _failedToRun; }

protected:
    Application();

private:
    static Application* _instance;
    bool _failedToRun = false;
};

}  // namespace engine
