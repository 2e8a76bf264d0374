// Shared set-up of the game's scene tests: headless engine, temporary store and resources, test scenes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PropertyList.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"

// Scenes stand in for the game's own in the scene directory and note which of them was entered.
inline std::vector<std::string>& enteredScenes() {
    static std::vector<std::string> entered;
    return entered;
}

// A background of two nested nodes, scaled like a picture drawn for a larger screen.
inline engine::Node* createTestBackground() {
    engine::Node* root = engine::Node::create();
    root->setScale(2.0f);
    engine::Node* layer = engine::Node::create();
    layer->addChild(engine::Node::create());
    root->addChild(layer);
    root->addChild(engine::Node::create());
    return root;
}

template <int ATLASES>
class AtlasTestScene : public engine::Scene {
public:
    static constexpr int NUM_TEXTURES = ATLASES;
    static AtlasTestScene* create() {
        auto* scene = new AtlasTestScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    static engine::Node* createAndPlaceBackground() { return createTestBackground(); }
    void onEnteringTransition() { enteredScenes().push_back("atlases " + std::to_string(ATLASES)); }
};

// Like the real menu: no atlases of its own, so no NUM_TEXTURES.
class MenuTestScene : public engine::Scene {
public:
    static MenuTestScene* create() {
        auto* scene = new MenuTestScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    static engine::Node* createAndPlaceBackground() { return createTestBackground(); }
    void onEnteringTransition() { enteredScenes().push_back("menu"); }
};

// The engine as the game runs it, without a window: design area 1024 x 768, the "sd" folder, a
// real store and resource folder in a temporary directory, the recording host and audio engine,
// and host events handed to the Director's scheduler.
class GameSceneTest : public ::testing::Test {
protected:
    static constexpr float STEP = 1.0f / 32.0f;

    void SetUp() override {
        engine::Director::purge();
        setGameScreenGlobals(1024, 768);
        std::filesystem::create_directories(resourcePath("graphics/sd"));
        engine::FileUtils::getInstance()->setResourceRoot(resourcePath(""));
        PlatformBridge::setMainThreadQueue([](std::function<void()> function) {
            engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
        });
        enteredScenes().clear();
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<MenuTestScene>("menu");
        SceneDirectory::registerSceneClass<AtlasTestScene<4>>("shop");
        SceneDirectory::registerSceneClass<AtlasTestScene<5>>("battle");
    }
    void TearDown() override {
        engine::HttpClient::destroyInstance();
        MemoryHelper::unloadSceneTextures("battle");
        MemoryHelper::unloadSceneTextures("shop");
        MemoryHelper::readLowMemoryFlag();
        SceneDirectory::clear();
        PlatformBridge::setMainThreadQueue(nullptr);
        engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA8888);
        engine::SpriteFrameCache::destroyInstance();
        engine::Director::purge();
        engine::FileUtils::destroyInstance();
        clearGameScreenGlobals();
    }

    std::string resourcePath(const std::string& relative) const {
        return (_store.directory() / "resources" / relative).string();
    }

    // A white picture (PNG bytes whatever the extension; the decoder reads the content).
    void writeImage(const std::string& relative, int width, int height) const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
        engine::Image image;
        image.initWithRGBA(pixels.data(), width, height);
        ASSERT_TRUE(image.saveToPNG(resourcePath(relative)));
    }

    // An atlas "<name>.png" with a frame list "<name>.plist" holding the frames side by side.
    void writeAtlas(const std::string& name, const std::vector<std::string>& frames, int frameWidth = 20,
                    int frameHeight = 8) const {
        writeImage(name + ".png", frameWidth * static_cast<int>(frames.size()), frameHeight);
        engine::VariantMap frameMap;
        for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
            const std::string size =
                "{" + std::to_string(frameWidth) + "," + std::to_string(frameHeight) + "}";
            frameMap[frames[static_cast<size_t>(i)]] =
                engine::VariantMap{{"frame", "{{" + std::to_string(i * frameWidth) + ",0}," + size + "}"},
                                   {"offset", "{0,0}"},
                                   {"rotated", false},
                                   {"sourceSize", size}};
        }
        const engine::VariantMap list{{"frames", frameMap}, {"metadata", engine::VariantMap{{"format", 2}}}};
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(engine::PropertyList::serialize(list),
                                                                        resourcePath(name + ".plist")));
    }

    // The shared interface atlas with the progress bar's three frames.
    void writeProgressBarFrames() const {
        writeAtlas("graphics/sd/general_1",
                   {"ui/progress_bar_back", "ui/progress_bar_fill", "ui/progress_bar_front"}, 40, 10);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("graphics/sd/general_1.plist");
    }

    // The group's atlases 1 ... count, except the numbers listed as missing.
    void writeGroup(const std::string& group, int count, const std::vector<int>& missing = {}) const {
        for (int i = 1; i <= count; ++i) {
            if (std::find(missing.begin(), missing.end(), i) != missing.end()) continue;
            writeAtlas("graphics/sd/" + group + "_" + std::to_string(i),
                       {group + "/frame_" + std::to_string(i)});
        }
    }

    static void step(int frames = 1, float dt = STEP) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

    // Runs frames until the condition holds (answers from the local HTTP server arrive on a worker
    // thread); false after a few seconds without it.
    static bool stepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Makes the store file fail its digest check, as an edited file would, and opens it again.
    void corruptStore() const {
        const engine::VariantMap edited{{"num_coins", 999999}, {"__hash", "0"}};
        ASSERT_TRUE(
            engine::FileUtils::getInstance()->writeValueMapToFile(edited, _store.storeFile().string()));
        _store.reopen();
        ASSERT_TRUE(vorn::Storage::isCorrupted());
    }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
};
