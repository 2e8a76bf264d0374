// Typing through the desktop runner: SDL's text input and Backspace reach an open field, not the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "engine/Application.h"
#include "engine/sdl/DesktopRunner.h"

namespace {

// Keeps the code of each key release the game's dispatcher passes on, in order, so a test can tell
// a key that reached the game from one a dialog took.
class KeyCountingApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        director->getView()->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) { released.push_back(code); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        director->runWithScene(engine::Scene::create());
        return true;
    }
    std::vector<engine::KeyCode> released;
};

// Sends the press and the release together because the listener counts releases; one call adds at
// most one entry to released. SDL copies the event into its queue, so the local one may go out of
// scope.
void pushKey(SDL_Keycode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
}

void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts text that doesn't fit the event's fixed array and still ends it with a
    // zero; longer input has to be pushed in pieces.
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

TEST(TextInputTest, TypedTextAndBackspaceGoToTheOpenFieldOnly) {
    engine::Director::purge();
    TemporaryStore store;
    engine::RunOptions options;
    options.headless = true;
    options.width = 640;
    options.height = 360;
    KeyCountingApplication application;
    engine::DesktopRunner runner(&application, options);
    ASSERT_TRUE(runner.start());
    EventRecorder events;
    {
        // The host lives in its own block, so it is gone before runner.shutdown() runs below.
        DesktopHost host({}, events.sink(), [](const std::vector<std::string>&) { return true; });
        runner.setTextInputTarget(&host.getDialogs());

        pushKey(SDLK_BACKSPACE);  // no field open: the game's back key
        pushText("x");
        // Pushed events only sit in SDL's queue until a step handles them, so each check comes
        // after a step.
        runner.step();
        EXPECT_EQ(application.released, (std::vector<engine::KeyCode>{engine::KeyCode::KEY_BACK}));

        host.requestKeyboardInput("storageCorruption");
        pushText("anna@");
        pushText("example.orgg");
        pushKey(SDLK_BACKSPACE);
        runner.step();
        EXPECT_EQ(host.getDialogs().fieldText(), "anna@example.org");
        pushKey(SDLK_RETURN);
        runner.step();
        EXPECT_EQ(events.events(),
                  (std::vector<SentEvent>{{"keyboardInput", "storageCorruption", "anna@example.org", ""}}));
        EXPECT_EQ(application.released.size(), 1u) << "Backspace and Return belonged to the dialog";

        // The runner holds a plain pointer to the host's dialogs, so it is cleared while they
        // still exist.
        runner.setTextInputTarget(nullptr);
        host.shutdown();
    }
    runner.shutdown();
}

}  // namespace
