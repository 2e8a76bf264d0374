// The desktop runner headless: scripted input in design coordinates, screenshots, window events.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestTempDir.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/MissingLookups.h"
#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlPad.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/WindowSettings.h"

using namespace engine;

namespace {

// Records what the engine delivers: touches (rounded design coordinates), keys, hooks, frame times.
class RecordingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        // In the 400 x 400 window the smaller of 400/200 and 400/150 counts, so the scale is 2.
        // The design area then covers 400 x 300 pixels, with a black band of 50 pixels above and
        // below it.
        director->getView()->setDesignResolutionSize(200, 150, ResolutionPolicy::SHOW_ALL);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        // Two namesakes for scripted taps: only the visible one may be touched.
        for (bool visible : {false, true}) {
            Node* target = Node::create();
            target->setName("target");
            target->setVisible(visible);
            // With its size of 40 x 20 the visible node has its middle at (140, 40), which is
            // where a scripted tap is expected. A tap on the hidden namesake would land at (30,
            // 20).
            target->setPosition(visible ? Vec2(120, 30) : Vec2(10, 10));
            target->setContentSize(Size(40, 20));
            scene->addChild(target);
        }
        auto* touches = EventListenerTouchOneByOne::create();
        // The comma expression records the touch and then yields true, the value with which the
        // handler takes the touch.
        touches->onTouchBegan = [this](Touch* t, Event*) { return record("down", t), true; };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("move", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("up", t); };
        touches->onTouchCancelled = [this](Touch* t, Event*) { record("cancel", t); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        // Just releases are recorded, so pressing and letting go of a key leaves one entry.
        keys->onKeyReleased = [this](KeyCode code, Event*) {
            events.push_back("key " + std::to_string(int(code)));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        scene->schedule([this](float dt) { frameTimes.push_back(dt); }, 0.0f, "frameTimes");
        director->runWithScene(scene);
        // These values are read during the launch on purpose: the options for language, data
        // folder and density must be in force before the application starts.
        language = director->getView()->getLanguageCode();
        writablePath = FileUtils::getInstance()->getWritablePath();
        density = director->getView()->getDensity();
        return launches;
    }
    void applicationDidEnterBackground() override { events.push_back("background"); }
    void applicationWillEnterForeground() override { events.push_back("foreground"); }
    void applicationDidLoseFocus() override { events.push_back("focus lost"); }
    void applicationDidGainFocus() override { events.push_back("focus gained"); }

    // The entry holds the kind, the touch id and the rounded position, as in "down 0 50 40".
    // Rounding hides the small errors of converting between window and design coordinates.
    void record(const char* what, Touch* touch) {
        events.push_back(std::string(what) + " " + std::to_string(touch->getId()) + " " +
                         std::to_string(std::lround(touch->getLocation().x)) + " " +
                         std::to_string(std::lround(touch->getLocation().y)));
    }

    // A test sets this to false to play an application that refuses to start.
    bool launches = true;
    std::vector<std::string> events;
    std::vector<float> frameTimes;
    std::string language;
    std::string writablePath;
    float density = 0.0f;
};

// A frame count of 0 sets no limit, so the test drives the runner with step itself. The window is
// square while the design area is not, which gives the borders that the pixel and touch checks
// rely on.
RunOptions headless(int frames) {
    RunOptions options;
    options.headless = true;
    options.width = 400;
    options.height = 400;
    options.frames = frames;
    return options;
}

// SDL copies the event into its queue, so callers may change and push the same variable again; the
// cast is needed because SDL asks for a pointer to non-const. The assertion leaves this helper
// alone, not the calling test.
void push(const SDL_Event& event) {
    ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&event)), 1) << SDL_GetError();
}

}  // namespace

TEST(DesktopRunnerTest, ScriptedRunWritesScreenshots) {
    Director::purge();
    const auto dir = testTempDir("pyravel-runner-test");
    std::filesystem::remove_all(dir);
    std::string error;
    RunOptions options = headless(6);
    // Each line starts with the frame in which it takes effect, and lines for the same frame keep
    // their order. The script calls its touch 3, but the application sees it as touch 0.
    ASSERT_TRUE(RunOptions::parseScript(
        "2 touch-down 3 50 40\n3 touch-move 3 60 45\n4 touch-up 3 60 45\n5 key back\n5 key q\n"
        "5 window focus-lost\n6 window hidden\n6 window shown\n6 window focus-gained\n",
        options.script, error));
    options.screenshotFrames = {1, 6};
    options.screenshotDir = (dir / "shots").string();
    options.language = "de";
    options.dpi = 320;
    options.dataDir = (dir / "data").string();

    // The runner keeps a pointer to the application, so the application is declared first and
    // destroyed last.
    RecordingApplication application;
    DesktopRunner runner(&application, options);
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(runner.getFrame(), 6);
    // The expected list follows the script line by line. Hiding and showing the window give
    // background and foreground, while focus is reported separately.
    EXPECT_EQ(application.events,
              (std::vector<std::string>{"down 0 50 40", "move 0 60 45", "up 0 60 45", "key 6",
                                        "key " + std::to_string(int(KeyCode::KEY_Q)), "focus lost",
                                        "background", "foreground", "focus gained"}));
    ASSERT_FALSE(application.frameTimes.empty());
    // Headless frames advance by a fixed step whatever the real time was, which makes scripted
    // runs repeatable.
    for (float dt : application.frameTimes) EXPECT_FLOAT_EQ(dt, RunOptions::HEADLESS_STEP);
    EXPECT_EQ(application.language, "de");
    EXPECT_FLOAT_EQ(application.density, 320.0f);
    EXPECT_EQ(application.writablePath, (dir / "data").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
    // The instance still has its writable path in the folder that is deleted below, so later tests
    // must not inherit it.
    FileUtils::destroyInstance();

    for (int frame : {1, 6}) {
        const auto path = dir / "shots" / (std::to_string(frame) + ".png");
        SDL_Surface* picture = IMG_Load(path.c_str());
        ASSERT_NE(picture, nullptr) << path;
        // RGBA32 fixes the order of the bytes in memory on every platform, so index 2 is always
        // blue, whatever format the picture was loaded in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
        auto pixel = [&](int x, int y) {
            // Rows are found with the pitch, because a surface may have padding after its pixels.
            return static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        };
        EXPECT_EQ(rgba->w, 400);
        EXPECT_EQ(pixel(200, 200)[2], 255) << "the blue layer fills the design area";
        // Row 20 lies within the 50 pixels above the design area, so even the blue of the layer
        // must be missing there.
        EXPECT_EQ(pixel(200, 20)[2], 0) << "the border above it stays black";
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(picture);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "2.png"));
    std::filesystem::remove_all(dir);
}

TEST(DesktopRunnerTest, ScriptedTapsFindNodesAndDumpsShowTheScene) {
    Director::purge();
    const auto dir = testTempDir("pyravel-runner-tap-test");
    std::filesystem::remove_all(dir);
    std::string error;
    RunOptions options = headless(8);
    // The second tap names a node that does not exist. The run ends in frame 4, so the key of
    // frame 5 is never delivered and the dump of frame 6 is never written.
    ASSERT_TRUE(RunOptions::parseScript("2 tap target\n4 tap nowhere\n5 key back\n", options.script, error));
    options.dumpSceneFrames = {1, 3, 6};
    options.screenshotDir = dir.string();

    RecordingApplication application;
    DesktopRunner runner(&application, options);
    EXPECT_EQ(runner.run(), 1) << "a node that is not there fails the run";
    EXPECT_EQ(runner.getFrame(), 4) << "and stops it at once";
    // The tap hit the middle of the visible node: 120 + 40/2 and 30 + 20/2. A tap consists of a
    // press and a release.
    EXPECT_EQ(application.events, (std::vector<std::string>{"down 0 140 40", "up 0 140 40"}));

    std::ifstream file(dir / "3.json");
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_EQ(document["frame"].GetInt(), 3);
    std::vector<std::pair<bool, double>> targets;  // visible, left edge
    for (const auto& node : document["nodes"].GetArray()) {
        // Both namesakes are in the dump, the hidden one too, in the order in which they were
        // added to the scene.
        if (std::string(node["name"].GetString()) == "target")
            targets.emplace_back(node["visible"].GetBool(), node["bounds"][0].GetDouble());
    }
    EXPECT_EQ(targets, (std::vector<std::pair<bool, double>>{{false, 10.0}, {true, 120.0}}));
    EXPECT_TRUE(std::filesystem::exists(dir / "1.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "6.json"));
    std::filesystem::remove_all(dir);
}

TEST(DesktopRunnerTest, StatisticsLogOneLinePerFrameAndASummary) {
    Director::purge();
    // The counts are shared by the whole process, so misses from earlier tests would otherwise
    // appear in the summary that is expected to be zero.
    MissingLookups::reset();
    const auto dir = testTempDir("pyravel-runner-stats-test");
    RunOptions options = headless(5);
    options.statsFile = (dir / "stats.jsonl").string();
    RecordingApplication application;
    {
        // The block ends the runner before the file is read back, so nothing is still being
        // written then.
        DesktopRunner runner(&application, options);
        Director::getInstance()->setDisplayStats(true);
        EXPECT_EQ(runner.run(), 0);
        EXPECT_NE(runner.getStatsDisplay().getText().find("draws"), std::string::npos)
            << "the statistics display shows the figures: " << runner.getStatsDisplay().getText();
        Director::getInstance()->setDisplayStats(false);
    }
    std::ifstream file(options.statsFile);
    std::vector<rapidjson::Document> lines;
    for (std::string line; std::getline(file, line);) {
        // The document is created in the vector and parsed in place, since a rapidjson Document
        // can be moved but not copied.
        lines.emplace_back();
        ASSERT_FALSE(lines.back().Parse(line.c_str()).HasParseError()) << line;
    }
    // Five lines for the five frames and a last one for the summary.
    ASSERT_EQ(lines.size(), 6u);
    for (int frame = 1; frame <= 5; ++frame) {
        const rapidjson::Document& line = lines[size_t(frame - 1)];
        EXPECT_EQ(line["frame"].GetInt(), frame);
        EXPECT_STREQ(line["scene"].GetString(), "Scene");
        EXPECT_GE(line["drawCalls"].GetInt(), 2) << "the blue layer and the statistics label";
        // A draw call carries at least one quad, so there can never be fewer quads than calls.
        EXPECT_GE(line["quads"].GetInt(), line["drawCalls"].GetInt());
        EXPECT_GE(line["textureSwitches"].GetInt(), 1);
        EXPECT_GE(line["updateMicros"].GetInt64(), 0);
    }
    const auto& summary = lines.back()["summary"];
    EXPECT_EQ(summary["frames"].GetInt(), 5);
    EXPECT_GE(summary["busiestFrame"]["frame"].GetInt(), 1);
    for (const char* kind : {"spriteFrames", "textures", "sounds", "localeKeys"}) {
        EXPECT_EQ(summary["missingLookups"][kind].GetInt(), 0) << kind;
    }
    std::filesystem::remove_all(dir);
}

// An empty scene costs nothing to visit: what a frame's drawing takes there is the clear, the
// flush and the present, which the figures must count.
TEST(DesktopRunnerTest, FrameDrawingTimesCountTheClearAndThePresent) {
    Director::purge();
    struct EmptyApplication : Application {
        bool applicationDidFinishLaunching() override {
            Director::getInstance()->runWithScene(Scene::create());
            return true;
        }
    } application;
    // The frame count is open because the loop below counts the steps. The large picture and the
    // drawing of every frame make the clear and the present take time that can be measured.
    RunOptions options = headless(0);
    options.width = 1920;
    options.height = 1080;
    options.drawAllFrames = true;
    DesktopRunner runner(&application, options);
    ASSERT_TRUE(runner.start());
    // The times are summed over ten frames, so that a single frame rounded to whole microseconds
    // does not decide the comparison.
    int64_t drawn = 0, visited = 0;
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(runner.step());
        drawn += runner.getLastFrameTimes().drawMicros;
        visited += Director::getInstance()->getLastFrameTimes().visitMicros;
        // The update time is the same figure in both places; the runner differs from the Director
        // in the drawing time, to which it adds the work around the visit.
        EXPECT_EQ(runner.getLastFrameTimes().updateMicros,
                  Director::getInstance()->getLastFrameTimes().updateMicros);
    }
    EXPECT_GT(drawn, visited) << "the scene graph's visit alone is not the frame's drawing";
    runner.shutdown();
}

TEST(DesktopRunnerTest, AStatisticsFileThatCannotBeWrittenFailsTheStart) {
    Director::purge();
    const auto dir = testTempDir("pyravel-runner-stats-dir");
    RunOptions options = headless(2);
    // A folder cannot be opened as a file for writing, so the start fails and no frame runs.
    options.statsFile = dir.string();  // a directory
    RecordingApplication application;
    DesktopRunner runner(&application, options);
    EXPECT_EQ(runner.run(), 1);
    EXPECT_EQ(runner.getFrame(), 0);
    std::filesystem::remove_all(dir);
}

TEST(DesktopRunnerTest, PicturesAreTheSameWhetherOrNotEveryFrameIsRasterised) {
    const auto dir = testTempDir("pyravel-runner-raster-test");
    std::vector<std::string> pictures;
    // The two runs differ in this option alone. Both must produce the same bytes for frame 3, so
    // leaving out the rasterising of other frames may not change what a later picture shows.
    for (bool drawAll : {false, true}) {
        Director::purge();
        RunOptions options = headless(4);
        options.drawAllFrames = drawAll;
        options.screenshotFrames = {3};
        options.screenshotDir = (dir / (drawAll ? "all" : "some")).string();
        RecordingApplication application;
        DesktopRunner runner(&application, options);
        EXPECT_EQ(runner.run(), 0);
        std::ifstream file(std::filesystem::path(options.screenshotDir) / "3.png", std::ios::binary);
        pictures.emplace_back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Without this check two pictures that could not be read would both be empty and compare
        // as equal.
        EXPECT_GT(pictures.back().size(), 100u);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    std::filesystem::remove_all(dir);
}

TEST(DesktopRunnerTest, WindowEventsReachInputAndLifeCycle) {
    Director::purge();
    RecordingApplication application;
    DesktopRunner runner(&application, headless(0));
    ASSERT_TRUE(runner.start());
    // Starting the runner puts the SDL engine in place of the silent one; the end of the test
    // checks that shutdown takes it out again.
    EXPECT_NE(dynamic_cast<SdlAudioEngine*>(AudioEngine::getInstance()), nullptr);
    const Uint32 window = SDL_GetWindowID(runner.getWindow()->getWindow());

    // The events from here on are only queued. The single step further down handles them in one
    // frame, in the order in which they were pushed.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = window;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    push(focus);  // a second loss is no second one
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    // Only a hidden or minimised window is in the background.
    for (auto event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED,
                       SDL_WINDOWEVENT_SHOWN}) {
        // Minimised and hidden together give one "background", and restored and shown together one
        // "foreground": a state that is already reached is not reported again.
        focus.window.event = static_cast<Uint8>(event);
        push(focus);
    }
    // A press that SDL made up from a finger is dropped; the real mouse is touch 0.
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.windowID = window;
    mouse.button.button = SDL_BUTTON_LEFT;
    // SDL marks mouse events that it derives from a finger with this id. Handling them as well
    // would report one finger twice.
    mouse.button.which = SDL_TOUCH_MOUSEID;
    mouse.button.x = 100;
    // Window pixels count from the top and design units from the bottom: (100, 200) becomes 100/2
    // = 50 and (400 - 200 - 50)/2 = 75.
    mouse.button.y = 200;
    push(mouse);
    mouse.button.which = 0;
    push(mouse);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.75 of 400 is pixel 300, which is
    // 150 in design units. The mouse is still down as touch 0, so the finger becomes touch 1.
    finger.tfinger.x = 0.75f;
    finger.tfinger.y = 0.5f;
    push(finger);
    finger.type = SDL_FINGERUP;
    push(finger);
    mouse.type = SDL_MOUSEBUTTONUP;
    push(mouse);
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.windowID = window;
    // Escape and backspace both arrive as the back key, number 6. F13 has no meaning in the engine
    // and leaves no entry, so the list below ends with two keys, not three.
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_F13}) {
        key.key.keysym.sym = code;
        push(key);
    }
    // The window changes after the input was queued, and the positions expected below still belong
    // to the 400 x 400 window.
    SDL_SetWindowSize(runner.getWindow()->getWindow(), 600, 300);
    EXPECT_TRUE(runner.step());
    EXPECT_EQ(Director::getInstance()->getView()->getFrameSize(), Size(600, 300))
        << "a resized window resizes the frame";
    EXPECT_EQ(application.events, (std::vector<std::string>{"focus lost", "focus gained", "background",
                                                            "foreground", "down 0 50 75", "down 1 150 75",
                                                            "up 1 150 75", "up 0 50 75", "key 6", "key 6"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A quit event makes step return false, which is how a caller that drives the frames itself
    // learns that it should stop.
    EXPECT_FALSE(runner.step());
    EXPECT_TRUE(Director::getInstance()->isEnding());
    runner.shutdown();
    EXPECT_EQ(dynamic_cast<SdlAudioEngine*>(AudioEngine::getInstance()), nullptr)
        << "the silent engine is back";
}

// Counts how often the scene is drawn.
class DrawCounter : public Node {
public:
    void draw(Renderer&, const Mat4&, uint32_t) override { ++draws; }
    int draws = 0;
};

TEST(DesktopRunnerTest, AScriptedControllerSendsItsButtonsAndTheirEverydayMeanings) {
    Director::purge();
    std::string error;
    RunOptions options = headless(40);
    // Nothing in this scene takes a pad button: B is the back key, A taps at the pad's pointer,
    // which the stick moves right from the middle of the screen.
    ASSERT_TRUE(
        RunOptions::parseScript("2 pad b\n5 pad a\n8 pad leftx 1\n20 pad leftx 0\n22 pad a\n"
                                "24 pad lefttrigger\n",
                                options.script, error))
        << error;
    RecordingApplication application;
    DesktopRunner runner(&application, options);
    ASSERT_TRUE(runner.start());
    ASSERT_NE(runner.getPad(), nullptr);
    // Step returns false after the fortieth frame, well after the last line of the script.
    // Stepping by hand instead of calling run lets the pad be examined before shutdown.
    while (runner.step()) {
    }
    EXPECT_EQ(runner.getPad()->getControllerCount(), 1) << "the script's controller was plugged in";
    runner.shutdown();
    const auto key = [](KeyCode code) { return "key " + std::to_string(int(code)); };
    // The entries are read by index below, so a short list must end the test here.
    ASSERT_GE(application.events.size(), 8u);
    EXPECT_EQ(application.events[0], key(KeyCode::KEY_PAD_B));
    // A button is reported as itself first and then, as nothing took it, with its everyday
    // meaning: B as the back key and A as a touch at the pointer.
    EXPECT_EQ(application.events[1], key(KeyCode::KEY_BACK));
    EXPECT_EQ(application.events[2], key(KeyCode::KEY_PAD_A));
    EXPECT_EQ(application.events[3], "down 0 100 75") << "the middle of the 200 x 150 design area";
    EXPECT_EQ(application.events[4], "up 0 100 75");
    EXPECT_EQ(application.events[5], key(KeyCode::KEY_PAD_A));
    // The text before the number, "down 0 ", has seven characters, and stoi stops at the space
    // after the number.
    const int x = std::stoi(application.events[6].substr(7));
    // The stick is held from frame 8 to frame 20, and the pointer starts at 100. The bound asks
    // for a clear movement and does not fix the exact speed.
    EXPECT_GT(x, 130) << application.events[6] << ": the stick moved the pointer right";
    EXPECT_EQ(application.events.back(), key(KeyCode::KEY_PAD_LEFT_TRIGGER)) << "a trigger is a button";
}

TEST(DesktopRunnerTest, ControllersArePluggedInAndOutWhileTheGameRuns) {
    Director::purge();
    RecordingApplication application;
    DesktopRunner runner(&application, headless(0));
    ASSERT_TRUE(runner.start());
    EXPECT_EQ(runner.getPad()->getControllerCount(), 0);
    // SDL's virtual joystick stands in for real hardware. The empty braces clear the fields that
    // are not set, and SDL checks the version to know the layout of the structure.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // The result is the device index, negative on failure; detaching below needs the same index.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // A game that keeps its first scene starts its controllers after a second: the pad plugged in
    // before then arrives with them.
    for (int frame = 0; frame < 70 && runner.getPad()->getControllerCount() == 0; ++frame)
        ASSERT_TRUE(runner.step());
    EXPECT_TRUE(runner.getPad()->isStarted());
    EXPECT_EQ(runner.getPad()->getControllerCount(), 1);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    // The removal reaches the runner as an event, which may take a few frames. The limit keeps the
    // loop from running forever if it never comes.
    for (int frame = 0; frame < 10 && runner.getPad()->getControllerCount() == 1; ++frame)
        ASSERT_TRUE(runner.step());
    EXPECT_EQ(runner.getPad()->getControllerCount(), 0);
    runner.shutdown();
}

TEST(DesktopRunnerTest, StoppedGameRedrawsOnlyWhenItsWindowIsUncovered) {
    Director::purge();
    RecordingApplication application;
    // A window's run (on the test's offscreen driver): headless runs draw every frame anyway.
    RunOptions windowed = headless(0);
    // The other options are taken over from the headless run, but the redraw on demand under test
    // belongs to runs with a window.
    windowed.headless = false;
    DesktopRunner runner(&application, windowed);
    ASSERT_TRUE(runner.start());
    ASSERT_TRUE(runner.step());
    auto* counter = new DrawCounter();
    // This gives up the reference held by new at the end of the frame. The scene takes its own in
    // addChild before the next step, so the pointer stays valid for the checks below.
    counter->autorelease();
    Director::getInstance()->getRunningScene()->addChild(counter);
    // The counter is added before the game stops and no frame runs in between, so its count starts
    // at 0 in the stopped state.
    Director::getInstance()->stopAnimation();
    ASSERT_TRUE(runner.step());
    EXPECT_EQ(counter->draws, 0) << "nothing drawn while stopped";
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(runner.getWindow()->getWindow());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    push(exposed);
    // SDL may hand the event over a frame later.
    for (int frame = 0; frame < 10 && counter->draws == 0; ++frame) ASSERT_TRUE(runner.step());
    EXPECT_EQ(counter->draws, 1) << "the uncovered window is drawn again, once";
    ASSERT_TRUE(runner.step());
    // The request to redraw is used up by one frame; a further step without a new event draws
    // nothing.
    EXPECT_EQ(counter->draws, 1);
    runner.shutdown();
}

TEST(DesktopRunnerTest, WindowTakesTheGamesIconAndSurvivesAMissingOne) {
    Director::purge();
    RecordingApplication application;
    DesktopRunner runner(&application, headless(1));
    ASSERT_TRUE(runner.start());
    EXPECT_TRUE(runner.getWindow()->setIcon(PYRAVEL_BINARY_DIR "/Resources/graphics/window_icon.png"))
        << "the build puts the icon among the game's files";
    // A missing picture is reported by the result alone, and the window goes on working, as the
    // step after it shows.
    EXPECT_FALSE(runner.getWindow()->setIcon(PYRAVEL_BINARY_DIR "/no-such-icon.png"));
    // False means that no further frame is wanted: the limit of one frame is reached with this
    // very step.
    EXPECT_FALSE(runner.step()) << "the one frame runs";
    runner.shutdown();
}

TEST(DesktopRunnerTest, FailedLaunchEndsWithStatusOne) {
    Director::purge();
    RecordingApplication application;
    // The launch callback still builds its scene but returns false, so the run ends with status 1
    // before the first frame.
    application.launches = false;
    DesktopRunner runner(&application, headless(3));
    EXPECT_EQ(runner.run(), 1);
    EXPECT_EQ(runner.getFrame(), 0);
}

TEST(DesktopRunnerTest, FrameTimeIsClampedOrFixed) {
    struct Case {
        float elapsed;
        bool headless;
        float expected;
    };
    // With a window, a pause of half a second is cut to the maximum, so that the game does not
    // leap, and a negative time becomes 0. Headless runs ignore the measured time, even when it is
    // 0.
    const Case cases[] = {{0.016f, false, 0.016f},
                          {0.5f, false, DesktopRunner::MAX_FRAME_TIME},
                          {-0.01f, false, 0.0f},
                          {0.5f, true, RunOptions::HEADLESS_STEP},
                          {0.0f, true, RunOptions::HEADLESS_STEP}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(DesktopRunner::frameTime(c.elapsed, c.headless), c.expected);
}

// A resized window and fullscreen are there again at the next start; a size on the command line
// opens that window; the screen's size in fullscreen is never taken for the window's own.
TEST(DesktopRunnerTest, WindowSizeAndFullscreenAreRememberedBetweenStarts) {
    const auto dir = testTempDir("pyravel-window-test");
    std::filesystem::remove_all(dir);
    const std::string file = (dir / "data" / WindowSettings::FILE_NAME).string();
    // Plays one start of the game: "play" acts on the open window, one step handles the events
    // that this caused, and shutdown ends the run, after which the settings file can be checked. A
    // size of 0 x 0 stands for no size on the command line.
    auto run = [&](int width, int height, const std::function<void(SdlWindow&)>& play) {
        Director::purge();
        RunOptions options = headless(0);
        options.width = width;
        options.height = height;
        // Headless runs leave the settings alone unless this is set, so the test can check the
        // remembering without a real screen.
        options.rememberWindow = true;
        options.dataDir = (dir / "data").string();
        RecordingApplication application;
        DesktopRunner runner(&application, options);
        ASSERT_TRUE(runner.start());
        play(*runner.getWindow());
        runner.step();
        runner.shutdown();
    };
    auto windowSize = [](SdlWindow& window) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window.getWindow(), &width, &height);
        return std::make_pair(width, height);
    };

    // The window opens with 400 x 400 and is resized while it runs; the size at the end is the one
    // that is stored.
    run(400, 400, [](SdlWindow& window) { SDL_SetWindowSize(window.getWindow(), 640, 360); });
    EXPECT_EQ(WindowSettings::load(file), (WindowSettings{640, 360, false}));
    run(0, 0, [&](SdlWindow& window) {
        EXPECT_EQ(windowSize(window), std::make_pair(640, 360));
        EXPECT_FALSE(window.isFullscreen());
        // The run ends in fullscreen. The file must then hold 640 x 360 together with the
        // fullscreen mark, not the size of the screen.
        window.toggleFullscreen();
        ASSERT_TRUE(window.isFullscreen());
    });
    EXPECT_EQ(WindowSettings::load(file), (WindowSettings{640, 360, true}));
    run(0, 0, [&](SdlWindow& window) {
        ASSERT_TRUE(window.isFullscreen());
        window.toggleFullscreen();
        EXPECT_EQ(windowSize(window), std::make_pair(640, 360)) << "back to the remembered window";
        // Going back to fullscreen before the end checks that leaving and entering it again does
        // not disturb the stored size.
        window.toggleFullscreen();
    });
    EXPECT_EQ(WindowSettings::load(file), (WindowSettings{640, 360, true}));
    // A given size wins over both remembered values: the window is not fullscreen although the
    // file says so, and the new size replaces the stored one.
    run(500, 300, [&](SdlWindow& window) {
        EXPECT_FALSE(window.isFullscreen());
        EXPECT_EQ(windowSize(window), std::make_pair(500, 300));
    });
    EXPECT_EQ(WindowSettings::load(file), (WindowSettings{500, 300, false}));

    // Headless runs neither read nor write it.
    Director::purge();
    RunOptions plain = headless(1);
    plain.dataDir = (dir / "plain").string();
    RecordingApplication application;
    // The runner is a temporary and is destroyed at the end of this statement, so the check below
    // also covers what its destruction might write.
    EXPECT_EQ(DesktopRunner(&application, plain).run(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "plain" / WindowSettings::FILE_NAME));
    FileUtils::destroyInstance();
    std::filesystem::remove_all(dir);
}
