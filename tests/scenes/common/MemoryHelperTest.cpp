// MemoryHelper on the real texture cache: atlases held per group, unloading, the low-memory flag.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/GameSceneTestSupport.h"

using engine::Director;

namespace {

// Loads groups of atlases through MemoryHelper and checks who holds the textures afterwards.
// Loading is spread over frames by a callback scheduled on the running scene, so the fixture
// starts an empty scene before any test loads. The load helper steps frames and records the
// reports until one says finished; tests then inspect the group's held textures, the texture cache
// and the sprite frame cache. The low-memory test instead follows a host event to the flag.
class MemoryHelperTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Director::getInstance()->runWithScene(engine::Scene::create());
        step();
    }

    // (progress, finished, newly loaded) of every call, one frame at a time until finished.
    static std::vector<std::tuple<float, bool, bool>> load(const std::string& group) {
        std::vector<std::tuple<float, bool, bool>> calls;
        MemoryHelper::loadSceneTextures(group, [&calls](float progress, bool finished, bool newlyLoaded) {
            calls.emplace_back(progress, finished, newlyLoaded);
        });
        // The cap of 20 frames ends the wait when a group never reports that it is finished.
        for (int frame = 0; frame < 20 && (calls.empty() || !std::get<1>(calls.back())); ++frame) {
            const size_t before = calls.size();
            step();
            EXPECT_LE(calls.size(), before + 1) << "one atlas per frame";
        }
        return calls;
    }
};

TEST_F(MemoryHelperTest, GroupHoldsEachAtlasOnceAndAMissingOneIsSkipped) {
    writeGroup("shop", 4, {3});
    using Call = std::tuple<float, bool, bool>;
    // Progress is the number of atlases handled divided by one less than the group's size: for
    // four atlases 1/3, 2/3, 1 and 4/3, so the last report exceeds 1. The missing third atlas
    // still gets its report, marked as not newly loaded, and doesn't stop the fourth.
    EXPECT_EQ(
        load("shop"),
        (std::vector<Call>{
            {1.0f / 3, false, true}, {2.0f / 3, false, true}, {1.0f, false, false}, {4.0f / 3, true, true}}));
    const std::vector<engine::Texture2D*> held = MemoryHelper::getLoadedTextures("shop");
    ASSERT_EQ(held.size(), 3u);
    for (engine::Texture2D* texture : held)
        EXPECT_EQ(texture->getReferenceCount(), 3u) << "cache, group and sprite frame";
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("shop/frame_4"));
    EXPECT_FALSE(Director::getInstance()->getRunningScene()->isScheduled(MemoryHelper::LOAD_TEXTURES_KEY));

    // Loading again finds everything held: nothing is newly loaded and nothing is held twice.
    for (const Call& call : load("shop")) EXPECT_FALSE(std::get<2>(call));
    EXPECT_EQ(MemoryHelper::getLoadedTextures("shop").size(), 3u);
}

TEST_F(MemoryHelperTest, UnloadDropsTheGroupsTexturesAndFramesButKeepsOtherGroups) {
    writeGroup("shop", 4);
    writeGroup("battle", 5);
    load("shop");
    load("battle");
    std::vector<engine::Texture2D*> shop = MemoryHelper::getLoadedTextures("shop");
    for (engine::Texture2D* texture : shop) texture->retain();  // to watch them after the unload
    engine::TextureCache* cache = Director::getInstance()->getTextureCache();

    MemoryHelper::unloadSceneTextures("shop");
    // Unloading a group that holds nothing has no effect on the others.
    MemoryHelper::unloadSceneTextures("lobby");
    EXPECT_TRUE(MemoryHelper::getLoadedTextures("shop").empty());
    EXPECT_EQ(MemoryHelper::getLoadedTextures("battle").size(), 5u);
    EXPECT_EQ(cache->getTextureForKey("graphics/sd/shop_1.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("graphics/sd/battle_1.png"), nullptr);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("shop/frame_1"));
    // The record of the loaded plist has to go along with the frames; otherwise the file would
    // still count as loaded although its frames are gone.
    EXPECT_FALSE(
        engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("graphics/sd/shop_1.plist"));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("battle/frame_1"));
    for (engine::Texture2D* texture : shop) {
        // The test's own retain accounts for the one reference left, so the cache, the group and
        // the sprite frames have all let go.
        EXPECT_EQ(texture->getReferenceCount(), 1u) << "nothing but the test holds it";
        texture->release();
    }
}

TEST_F(MemoryHelperTest, GroupsWithoutAtlasesAreRefused) {
    bool called = false;
    for (const char* group : {"menu", "lobby"}) {
        MemoryHelper::loadSceneTextures(group, [&](float, bool, bool) { called = true; });
    }
    // Gives a wrongly scheduled loader time to run and call back before the flag is checked.
    step(3);
    EXPECT_FALSE(called);
    EXPECT_FALSE(Director::getInstance()->getRunningScene()->isScheduled(MemoryHelper::LOAD_TEXTURES_KEY));
}

TEST_F(MemoryHelperTest, LowMemoryReportIsReadOnce) {
    MemoryHelper::listenToHostLowMemoryEvent();
    // Registering twice must not deliver a report twice: after one event the second read below is
    // already false.
    MemoryHelper::listenToHostLowMemoryEvent();
    EXPECT_FALSE(MemoryHelper::readLowMemoryFlag());
    _host.sendEvent("lowMemory");
    EXPECT_FALSE(MemoryHelper::readLowMemoryFlag()) << "handled on the main thread, in the next frame";
    step();
    EXPECT_TRUE(MemoryHelper::readLowMemoryFlag());
    // Reading clears the flag, so one report is answered once.
    EXPECT_FALSE(MemoryHelper::readLowMemoryFlag());
}

}  // namespace
