// The preload scene headless: splash, the loading steps with their pixel formats, the menu, the support
// start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameSceneTestSupport.h"
#include "app/PreloadScene.h"
#include "app/StorageSupport.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/FailingFileSystemCalls.h"
#include "support/LocalHttpServer.h"
#include "vorn/storage/Storage.h"
#include "vorn/storage/StoreFile.h"

using engine::Director;
using PixelFormat = engine::Texture2D::PixelFormat;

namespace {

// Gives each test its own images and atlases at the paths the preload scene reads, and points the
// support flow at a server inside the test process. The tests then drive the scene frame by frame
// and judge it by the texture cache, the calls recorded by the host and the requests that reached
// the server.
class PreloadSceneTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        writeImage("graphics/splash_logo.png", 600, 100);
        writeImage("graphics/bg_shop.jpg", 16, 12);
        writeImage("graphics/bg_battle.jpg", 16, 12);
        writeAtlas("graphics/sd/general_1", {"ui/progress_bar_back"});
        writeAtlas("graphics/general_noscale_1", {"tutorial/bubble"});
        writeAtlas("graphics/sd/intro_1", {"intro/layer_1"});
        writeAtlas("graphics/sd/intro_2", {"intro/layer_2"});
        writeAtlas("graphics/sd/fonts_1", {"default/65"});
        writeAtlas("graphics/sd/fonts_2", {"default/66"});
        // The support flow takes its address from these settings, so they must be in place before
        // a preload scene runs; its requests then end up in _service.requests(), where the tests
        // count them.
        SavegameServiceSettings settings;
        settings.baseAddress = _service.url("/");
        StorageSupport::setServiceSettings(settings);
    }

    // Runs a new preload scene until the menu has been entered.
    void preload() {
        // The loop below ends as soon as an entered scene is recorded, so an entry left by an
        // earlier preload would end the wait before the new scene had done anything.
        enteredScenes().clear();
        // A test may preload several times: only the first call finds no running scene and has to
        // start the director, later ones replace the menu of the call before.
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(PreloadScene::create());
        } else {
            Director::getInstance()->runWithScene(PreloadScene::create());
        }
        // Ten frames at most, so a scene that never reaches the menu makes the caller's
        // expectations fail instead of hanging the run. The extra step gives the menu one frame
        // after it was entered.
        for (int frame = 0; frame < 10 && enteredScenes().empty(); ++frame) step();
        step();
    }

    // Only looks the path up and loads nothing, so a null result tells that the scene has not
    // cached that picture.
    static engine::Texture2D* cached(const std::string& path) {
        return Director::getInstance()->getTextureCache()->getTextureForKey(path);
    }

    // Gives the same answer to any request. The corrupted store test relies on error code 1 being
    // passed on to the player as "responseProcessing".
    LocalHttpServer _service{[](const LocalHttpServer::Request&) {
        return LocalHttpServer::Answer{200, R"({"errors": {"code": 1}})"};
    }};
};

// The first part only creates scenes and measures their children; the second part runs one to see
// in which frame the loading begins.
TEST_F(PreloadSceneTest, SplashIsShownAFrameBeforeTheLoadingAndFitsTheWidth) {
    const struct {
        int width;
        // A logo may take 0.4 of the 1024 wide screen, that is 409.6. The 600 wide one is scaled
        // by about 0.683 to fit, while the 300 wide one already fits and keeps scale 1 instead of
        // being enlarged.
        float scale;
    } cases[] = {{600, 0.4f * 1024 / 600}, {300, 1.0f}};
    for (const auto& c : cases) {
        writeImage("graphics/splash_logo.png", c.width, 100);
        // Both cases use the same path, so without emptying the cache the second scene could get
        // the 600 wide texture of the first.
        Director::getInstance()->getTextureCache()->removeAllTextures();
        PreloadScene* scene = PreloadScene::create();
        ASSERT_NE(scene, nullptr);
        // The children are picked by position below, the gradient at 1 and the splash at 2, so a
        // child added to the scene in front of them breaks these lookups.
        ASSERT_EQ(scene->getChildrenCount(), 3u);
        const auto* gradient = scene->getChildren().at(1);
        EXPECT_EQ(gradient->getContentSize(), engine::Size(1024, 768 * 0.33f));
        const auto* splash = dynamic_cast<engine::Sprite*>(scene->getChildren().at(2));
        ASSERT_NE(splash, nullptr);
        EXPECT_FLOAT_EQ(splash->getScale(), c.scale) << c.width;
        EXPECT_EQ(splash->getPosition(), engine::Vec2(512, 384));
    }

    Director::getInstance()->runWithScene(PreloadScene::create());
    step();
    EXPECT_EQ(cached("graphics/bg_shop.jpg"), nullptr) << "the splash gets a frame of its own";
    step();
    EXPECT_NE(cached("graphics/bg_shop.jpg"), nullptr);
}

TEST_F(PreloadSceneTest, LoadsSharedAtlasesInTheirFormatsAndEntersTheMenu) {
    preload();
    const struct {
        const char* path;
        PixelFormat format;
    } cases[] = {
        {"graphics/bg_shop.jpg", PixelFormat::RGB888},
        {"graphics/bg_battle.jpg", PixelFormat::RGB888},
        {"graphics/sd/general_1.png", PixelFormat::RGBA8888},
        {"graphics/general_noscale_1.png", PixelFormat::RGBA8888},
        {"graphics/sd/intro_1.png", PixelFormat::RGBA8888},
        {"graphics/sd/intro_2.png", PixelFormat::RGBA8888},
        {"graphics/sd/fonts_1.png", PixelFormat::RGBA4444},
        {"graphics/sd/fonts_2.png", PixelFormat::RGBA4444},
    };
    for (const auto& c : cases) {
        const engine::Texture2D* texture = cached(c.path);
        ASSERT_NE(texture, nullptr) << c.path;
        EXPECT_EQ(texture->getPixelFormat(), c.format) << c.path;
    }
    // This frame belongs to the second font atlas, which shows that the frames were registered
    // along with the texture and that the loading went on past fonts_1.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("default/66"));
    // The fonts come in as RGBA4444, yet the default must read RGBA8888 afterwards, or textures
    // created later would get the smaller format too.
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::RGBA8888);
    // The menu shows neither background: they wait in the cache to be decoded when first drawn.
    EXPECT_FALSE(cached("graphics/bg_shop.jpg")->isDecoded());
    EXPECT_FALSE(cached("graphics/bg_battle.jpg")->isDecoded());
    EXPECT_EQ(cached("graphics/splash_logo.png"), nullptr);
    EXPECT_FALSE(_audio.preloaded.empty()) << "the sound engine was started";
    EXPECT_EQ(enteredScenes(), (std::vector<std::string>{"menu"}));
    EXPECT_NE(dynamic_cast<MenuTestScene*>(Director::getInstance()->getRunningScene()), nullptr);
    // A valid store: no support flow.
    EXPECT_TRUE(_host.callsOf("requestKeyboardInput").empty());
    EXPECT_TRUE(_host.callsOf("showStorageCorruptionSupportFeedback").empty());
    EXPECT_TRUE(_service.requests().empty());
}

// A null Variant means the key is not written at all. The second case stores 0 coins and still
// expects a returning player, so an empty purse does not make a player new.
TEST_F(PreloadSceneTest, SilentLoginOnlyWhenRememberedAndTheTrackerLearnsAboutNewPlayers) {
    const struct {
        engine::Variant autoLogin;
        engine::Variant coins;
        bool login;
        const char* returning;
    } cases[] = {
        {{}, {}, false, "false"},
        {true, 0, true, "true"},
        {false, 250, false, "true"},
    };
    for (const auto& c : cases) {
        // Keys of the case before would otherwise count for this one: the first case needs a store
        // with neither key.
        vorn::Storage::clear("");
        if (!c.autoLogin.isNull()) vorn::Storage::write(PlatformBridge::AUTO_LOGIN_KEY, c.autoLogin);
        if (!c.coins.isNull()) vorn::Storage::write("num_coins", c.coins);
        _host.clearCalls();
        preload();
        EXPECT_EQ(_host.callsOf("loginToGameServices").size(), c.login ? 1u : 0u);
        EXPECT_TRUE(_host.callsOf("setLoadingAnimationVisible").empty()) << "the silent login shows nothing";
        EXPECT_EQ(
            _host.callsOf("initTuneTracker"),
            (std::vector<HostCall>{{"initTuneTracker", {PlatformBridge::getTrackerUserId(), c.returning}}}));
    }
}

// Two starts on the same corrupted store: without a marker file the player is asked for an
// address, with one the service is asked instead.
TEST_F(PreloadSceneTest, CorruptedStoreAsksThePlayerOrTheServiceOverTheMenu) {
    corruptStore();
    preload();
    EXPECT_EQ(enteredScenes(), (std::vector<std::string>{"menu"}));
    EXPECT_EQ(_host.callsOf("requestKeyboardInput"),
              (std::vector<HostCall>{{"requestKeyboardInput", {"storageCorruption"}}}));
    EXPECT_TRUE(_service.requests().empty());

    // A request was sent before: the service is asked, and while it is busy the marker stays.
    const engine::VariantMap marker{{"email", "player@example.org"}, {"id", "AB12CD34EF56GH78"}};
    ASSERT_TRUE(
        engine::FileUtils::getInstance()->writeValueMapToFile(marker, StorageSupport::getMarkerFilePath()));
    // The first start recorded a keyboard request, which would fail the expectation below that the
    // second start makes none.
    _host.clearCalls();
    preload();
    // The answer arrives over HTTP at no fixed frame, so the test steps until the host has been
    // told.
    ASSERT_TRUE(stepUntil([&] { return !_host.callsOf("showStorageCorruptionSupportFeedback").empty(); }));
    EXPECT_EQ(_host.callsOf("showStorageCorruptionSupportFeedback"),
              (std::vector<HostCall>{{"showStorageCorruptionSupportFeedback", {"responseProcessing"}}}));
    EXPECT_TRUE(_host.callsOf("requestKeyboardInput").empty());
    EXPECT_EQ(_service.requests().size(), 1u);
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(StorageSupport::getMarkerFilePath()));
    EXPECT_TRUE(vorn::Storage::isCorrupted());
}

TEST_F(PreloadSceneTest, DamagedOrUnreadableStoreStartsTheSupportFlowAndKeepsItsBytes) {
    vorn::Storage::write("num_coins", 1234);
    vorn::Storage::write("max_level", 12);
    // The text of a valid store, taken before anything is damaged; the truncated, oversized and
    // unreadable cases are all cut or built from it.
    const std::string good = vorn::Storage::readRaw();
    std::string binary;
    // Since 151 is odd, the sequence 7, 158, 53 and so on meets all 256 byte values before it
    // repeats, zero bytes included, and 600 bytes go through them more than twice.
    for (int i = 0; i < 600; ++i) binary += static_cast<char>((i * 151 + 7) % 256);
    // A valid signed store, padded between its elements beyond any size the game writes.
    const size_t lastEntry = good.rfind("</dict>");
    // The spaces go in front of the last closing dict tag, where XML allows them, so the size is
    // the only thing wrong. The result exceeds MAX_BYTES by the full length of the good store.
    const std::string huge =
        good.substr(0, lastEntry) + std::string(vorn::StoreFile::MAX_BYTES, ' ') + good.substr(lastEntry);
    const std::string path = _store.storeFile().string();
    // LINK: a link to the case's text as a path (a disk not mounted, a device).
    enum class Kind { TEXT, DIRECTORY, UNREADABLE, PIPE, LINK };
    const struct {
        const char* name;
        Kind kind;
        std::string text;
    } cases[] = {
        {"truncated in the declaration", Kind::TEXT, good.substr(0, 20)},
        {"truncated in the middle", Kind::TEXT, good.substr(0, good.size() / 2)},
        {"truncated before the last tag", Kind::TEXT, good.substr(0, good.size() - 10)},
        {"not XML", Kind::TEXT, "num_coins=1234\n"},
        {"wrong root type", Kind::TEXT, "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"binary garbage", Kind::TEXT, binary},
        {"larger than any store", Kind::TEXT, huge},
        {"a directory in its place", Kind::DIRECTORY, ""},
        {"unreadable", Kind::UNREADABLE, good},
        {"a named pipe", Kind::PIPE, ""},
        {"a link to a disk that is not mounted", Kind::LINK, "/nonexistent-disk/pyravel/store.gamedata"},
        {"a link to an endless device", Kind::LINK, "/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case may have left a directory, a pipe or a link here. remove_all handles each
        // of them and removes a link itself, not what it points to.
        std::filesystem::remove_all(path);
        if (c.kind == Kind::DIRECTORY) {
            std::filesystem::create_directory(path);
        } else if (c.kind == Kind::PIPE) {
            // Opening a pipe for reading blocks until a writer appears, so a store that simply
            // opened this path would hang the test.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == Kind::LINK) {
            std::filesystem::create_symlink(c.text, path);
        } else {
            // The temporary stream is closed at the end of the statement, so the bytes are in the
            // file before the store is reopened.
            std::ofstream(path, std::ios::binary) << c.text;
        }
        // Permission bits do not stop root, so the denied open is made by the seam as well.
        FailingFileSystemCalls denied(FileSystemFailure::OPEN_FOR_READING);
        if (c.kind == Kind::UNREADABLE) {
            std::filesystem::permissions(path, std::filesystem::perms::none);
            vorn::Storage::setFileSystemCalls(&denied);
        }
        _store.reopen();
        _host.clearCalls();
        preload();
        // The further frames give a late second request, or a late write to the damaged store, the
        // time to show up in the checks below.
        step(30);
        // The seam lives only until the end of this loop pass, so Storage must let go of its
        // address first.
        vorn::Storage::setFileSystemCalls(nullptr);

        EXPECT_TRUE(vorn::Storage::isCorrupted());
        EXPECT_EQ(_host.callsOf("requestKeyboardInput"),
                  (std::vector<HostCall>{{"requestKeyboardInput", {"storageCorruption"}}}));
        EXPECT_EQ(_host.callsOf("initTuneTracker").at(0).args.at(1), "false");
        // symlink_status describes the link itself. Following it would report a missing file for
        // the unmounted disk and a device for /dev/zero.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path);
        if (c.kind == Kind::DIRECTORY) {
            EXPECT_TRUE(std::filesystem::is_directory(status));
        } else if (c.kind == Kind::PIPE) {
            EXPECT_TRUE(std::filesystem::is_fifo(status));
        } else if (c.kind == Kind::LINK) {
            ASSERT_TRUE(std::filesystem::is_symlink(status));
            EXPECT_EQ(std::filesystem::read_symlink(path), c.text);
        } else {
            // The unreadable case has lost its permission bits and needs them back before its
            // bytes can be compared.
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            std::ifstream in(path, std::ios::binary);
            // Comparing inside EXPECT_TRUE keeps a failure from printing the binary or the
            // oversized text.
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) ==
                        c.text);
        }
    }
    std::filesystem::remove_all(path);
}

}  // namespace
