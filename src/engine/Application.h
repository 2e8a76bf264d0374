// The application object the engine calls at launch and when the app goes to or returns from the
// background.
#pragma once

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

    Platform getTargetPlatform() const { return Platform::LINUX; }

protected:
    Application();

private:
    static Application* _instance;
};

}  // namespace engine
