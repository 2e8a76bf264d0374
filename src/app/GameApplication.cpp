// Launch sequence and life-cycle hooks of the game.
#include "app/GameApplication.h"

#include <vector>

#include "app/GameHostEvents.h"
#include "app/GameScenes.h"
#include "app/PreloadScene.h"
#include "app/SaveProblemNotice.h"
#include "app/StorageSupport.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/GameSettings.h"
#include "scenes/common/MemoryHelper.h"
#include "sound/SoundEngine.h"
#include "util/Globals.h"
#include "util/LocaleTable.h"
#include "util/Util.h"
#include "vorn/Init.h"
#include "vorn/ScreenUnits.h"

namespace {

const char* const APP_NAME = "Pyravel";
const char* const LOCALE_FILE = GameSettings::LOCALE_FILE;

// Above 1.3 times the 1024 x 768 reference the large pictures are worth their memory, when they are
// there: a browser's first visit starts before they have arrived.
std::string chooseGraphicsQuality() {
    const bool large =
        static_cast<float>(SCREEN_WIDTH) >= 1331.2f || static_cast<float>(SCREEN_HEIGHT) >= 998.4f;
    const bool hdArrived = engine::FileUtils::getInstance()->isFileExist("graphics/hd/general_1.png");
    return large && hdArrived ? "hd" : "sd";
}

}  // namespace

GameApplication::~GameApplication() {
    SaveProblemNotice::stopListening();
    Player::destroyInstance();
    SoundEngine::deinit();
    MemoryHelper::unloadSceneTextures("battle");
    MemoryHelper::unloadSceneTextures("shop");
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // Host events may arrive on any thread; the bridge hands them to the frame loop's queue.
    PlatformBridge::setMainThreadQueue([](std::function<void()> function) {
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
    });
    MemoryHelper::listenToHostLowMemoryEvent();
    StorageSupport::listenToHostEvents();
    SaveProblemNotice::listen();
    GameHostEvents::listen();
    GameScenes::registerAll();

    // Without its texts the game shows blank labels: a damaged table ends the start instead.
    const std::string localeText =
        engine::FileUtils::getInstance()->getStringFromFile(LOCALE_FILE, LocaleTable::MAX_BYTES);
    std::vector<Util::CSVRow> rows;
    Util::parseCSV(localeText, rows);
    const std::string damage = LocaleTable::findDamage(localeText, rows);
    if (!damage.empty()) {
        engine::log("the game's locale table %s is damaged: %s", LOCALE_FILE, damage.c_str());
        return false;
    }
    const GameSettings settings = GameSettings::load();
    settings.applyLanguage(rows);
    settings.applyVolumes();

    vorn::init(PACKAGE_ID, APP_NAME, false, engine::Size(1024, 768));
    GFX_QUALITY = chooseGraphicsQuality();
    director->setDisplayStats(false);

    director->runWithScene(PreloadScene::create());
    return true;
}

namespace {

BattleScene* runningBattle() {
    return dynamic_cast<BattleScene*>(engine::Director::getInstance()->getRunningScene());
}

}  // namespace

void GameApplication::applicationDidEnterBackground() {
    // A two-player battle goes on out of sight: the other player is still playing it.
    if (BattleScene* battle = runningBattle(); battle && battle->isMultiplayer()) return;
    engine::Director::getInstance()->stopAnimation();
    SoundEngine::pauseSounds(true);
}

void GameApplication::applicationDidLoseFocus() {
    // The window is still seen and keeps running; a one-player battle waits for its player.
    if (BattleScene* battle = runningBattle()) battle->onApplicationLostFocus();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    if (director->isAnimating()) return;
    director->startAnimation();
    SoundEngine::resumeSounds(true);
    // Only a battle reacts: it pauses itself, so the player is not overrun on returning.
    if (auto* battle = dynamic_cast<BattleScene*>(director->getRunningScene())) {
        battle->onApplicationBackFromBackground();
    }
}
