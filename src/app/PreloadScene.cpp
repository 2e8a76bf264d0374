// PreloadScene: splash, shared atlases and sounds in the first frame, then the menu.
#include "app/PreloadScene.h"

#include <new>

#include "app/StorageSupport.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "sound/SoundEngine.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

using engine::Texture2D;

namespace {

// Shows a logo over a white backdrop, then prepares what later scenes share. _init builds the
// picture and schedules a single run of _loadResources, which reads the store for login and
// tracking, registers pictures under the wanted pixel formats, starts the sound and hands over to
// the registered menu. GFX_QUALITY and the scene directory have to be set before that run.
constexpr float GRADIENT_HEIGHT_SHARE = 0.33f;
constexpr float LOGO_WIDTH_SHARE = 0.4f;
const engine::Color4B WHITE(255, 255, 255, 255);
const engine::Color4B GRADIENT_BOTTOM(152, 152, 152, 255);

}  // namespace

PreloadScene* PreloadScene::create() {
    auto* scene = new (std::nothrow) PreloadScene();
    // A failed allocation and a failed _init both end in nullptr, since delete accepts null. On
    // success autorelease takes over the creating reference, so callers must not delete the scene.
    if (scene && scene->_init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool PreloadScene::_init() {
    if (!engine::Scene::init()) return false;
    const auto width = static_cast<float>(SCREEN_WIDTH);
    const auto height = static_cast<float>(SCREEN_HEIGHT);
    addChild(engine::LayerColor::create(WHITE, width, height));
    engine::LayerGradient* gradient = engine::LayerGradient::create(WHITE, GRADIENT_BOTTOM);
    gradient->setContentSize(engine::Size(width, height * GRADIENT_HEIGHT_SHARE));
    addChild(gradient);

    _splash = engine::Sprite::create(SPLASH_IMAGE);
    if (_splash) {
        const float scale = LOGO_WIDTH_SHARE * width / _splash->getContentSize().width;
        // The logo is only ever shrunk: on a width of 1024 its target is 409.6, so an 800 wide
        // picture gets 0.512, while a 300 wide one would need 1.37 and keeps its size.
        if (scale < 1.0f) _splash->setScale(scale);
        _splash->setPosition(static_cast<float>(SCREEN_WIDTH / 2), static_cast<float>(SCREEN_HEIGHT / 2));
        addChild(_splash);
    }
    // Delay 0: the next frame, after the splash has been drawn once.
    scheduleOnce([this](float dt) { _loadResources(dt); }, 0.0f, LOAD_RESOURCES_KEY);
    return true;
}

void PreloadScene::_loadResources(float /*dt*/) {
    if (vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant(false)).asBool()) {
        PlatformBridge::loginToGameServices(false);
    }
    // The default of -1 marks a store without a coin entry, so a stored 0 still passes true to the
    // tracker.
    const int coins = vorn::Storage::read(Player::NUM_COINS_KEY, engine::Variant(-1)).asInt();
    PlatformBridge::initTuneTracker(PlatformBridge::getTrackerUserId(), coins != -1);

    // Backgrounds have no alpha; fonts are small enough for 4 bits per channel. Every picture is
    // decoded when it is first drawn: the menu's first frame waits only for the atlases it shows,
    // and neither background nor the tutorial's and the larger font's atlases are among them.
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB888);
    textures->addImageOnFirstUse("graphics/bg_shop.jpg");
    textures->addImageOnFirstUse("graphics/bg_battle.jpg");
    const auto addAtlas = [textures](const std::string& atlas) {
        textures->addImageOnFirstUse(atlas + ".png");
        MemoryHelper::addFrameList(atlas + ".plist");
    };
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    addAtlas("graphics/" + GFX_QUALITY + "/general_1");
    addAtlas("graphics/general_noscale_1");
    for (int i = 1; i <= 2; ++i) addAtlas("graphics/" + GFX_QUALITY + "/intro_" + std::to_string(i));
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    for (int i = 1; i <= 2; ++i) addAtlas("graphics/" + GFX_QUALITY + "/fonts_" + std::to_string(i));
    // The default format is shared state that outlives this scene; without this reset, textures
    // created later would inherit the 4-bit format meant for the fonts.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);

    SoundEngine::init();

    if (const SceneDirectory::Entry* menu = SceneDirectory::find("menu")) {
        if (engine::Scene* scene = menu->create()) {
            engine::Director::getInstance()->replaceScene(scene);
            if (menu->onEnteringTransition) menu->onEnteringTransition(scene);
        }
    } else {
        engine::log("PreloadScene: no menu scene registered");
    }

    // _splash is null when its picture could not be loaded. The texture is reached through the
    // sprite, so it has to leave the cache before the reference is dropped.
    if (_splash) {
        textures->removeTexture(_splash->getTexture());
        _splash.reset();
    }
    StorageSupport::start();
}
