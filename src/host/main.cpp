// The desktop program: reads the options, installs the desktop host and runs the game.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/GameApplication.h"
#include "engine/base/AtomicFileWriter.h"
#include "engine/base/DataDirectoryLock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RandomHelper.h"
#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/RunOptions.h"
#include "host/common/ReplayCommand.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/LinkSettings.h"
#include "multiplayer/MultiplayerTrace.h"
#include "platform/PlatformBridge.h"
#include "scenes/battle/BattleRecording.h"
#include "scenes/menu/MenuScene.h"
#include "vorn/Init.h"
#include "vorn/storage/Storage.h"

namespace {

std::string usage() {
    return engine::RunOptions::usage("pyravel") + HostOptions::usage();
}

// The folder of the running program itself (links resolved), wherever it was started from.
std::string programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions hostOptions;
    std::vector<std::string> rest;
    std::string error;
    if (!HostOptions::extract(argc, argv, hostOptions, rest, error)) {
        std::fprintf(stderr, "pyravel: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    std::vector<const char*> runnerArgs;
    for (const std::string& argument : rest) runnerArgs.push_back(argument.c_str());
    engine::RunOptions options;
    if (!engine::RunOptions::parse(static_cast<int>(runnerArgs.size()), runnerArgs.data(), options, error)) {
        std::fprintf(stderr, "pyravel: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    // Needs no window, no data directory and no resources: only the battle model.
    if (!hostOptions.replayFile.empty())
        return runReplayCommand(hostOptions.replayFile, GameApplication::PACKAGE_ID);
    // A second game on the same data directory would undo the first one's progress.
    engine::DataDirectoryLock dataDirectoryLock;
    const std::string dataDirectory =
        options.dataDir.empty() ? engine::FileUtils::getInstance()->getWritablePath() : options.dataDir;
    if (!dataDirectoryLock.acquire(dataDirectory, std::string(GameApplication::PACKAGE_ID) + ".lock",
                                   error)) {
        std::fprintf(stderr, "pyravel: %s\n", error.c_str());
        return 1;
    }
    // Only now: before the lock is held, another game's write may be under way.
    engine::AtomicFileWriter::removeLeftovers(dataDirectory);
    vorn::Storage::setWriteGuard([&dataDirectoryLock] {
        std::string lost;
        if (dataDirectoryLock.confirm(lost)) return true;
        if (!lost.empty()) std::fprintf(stderr, "pyravel: %s\n", lost.c_str());
        return false;
    });
    const std::string resourceRoot =
        hostOptions.chooseResourceRoot(std::getenv(HostOptions::RESOURCE_ROOT_VARIABLE), programFolder());
    if (resourceRoot.empty()) {
        std::fprintf(stderr,
                     "pyravel: the game's files were not found beside the program; give --resources DIR\n");
        return 1;
    }
    engine::FileUtils::getInstance()->setResourceRoot(resourceRoot);
    // The host opens only the texts below the resource root it was given, and web addresses.
    hostOptions.resourceRoot = resourceRoot;
    const LinkSettings links = LinkSettings::load(
        (std::filesystem::path(dataDirectory) / LinkSettings::FILE_NAME).string(), resourceRoot,
        engine::RunOptions::languageFromLocale(
            options.language.empty() ? engine::RunOptions::languageFromEnvironment() : options.language));
    MenuScene::setLinkAddresses(links.menu);
    hostOptions.storePage =
        HostOptions::chooseStorePage(std::getenv(HostOptions::STORE_PAGE_VARIABLE), links.storePage);
    if (!BattleRecording::setPath(hostOptions.recordFile, error)) {
        std::fprintf(stderr, "pyravel: %s\n", error.c_str());
        return 1;
    }
    if (!hostOptions.rememberLobby(
            (std::filesystem::path(dataDirectory) / HostOptions::LOBBY_SETTINGS_FILE).string()))
        std::fprintf(stderr, "pyravel: the lobby setting could not be saved\n");
    if (hostOptions.seed) {
        vorn::setLaunchSeed(*hostOptions.seed);
        engine::RandomHelper::seed(static_cast<uint32_t>(*hostOptions.seed));
    }

    if (!hostOptions.mpTraceFile.empty() && !MultiplayerTrace::open(hostOptions.mpTraceFile)) {
        std::fprintf(stderr, "pyravel: cannot write %s\n", hostOptions.mpTraceFile.c_str());
        return 1;
    }
    DesktopHost host(hostOptions);
    PlatformBridge::setHost(&host);
    GameApplication application;
    engine::DesktopRunner runner(&application, options);
    runner.setIconFile(HostOptions::WINDOW_ICON_FILE);
    runner.setTextInputTarget(&host.getDialogs());
    const bool started = runner.start();
    if (started) {
        while (runner.step()) {
        }
    }
    // The host's dialogs live in the engine's scene graph: out before the engine goes away.
    runner.setTextInputTarget(nullptr);
    host.shutdown();
    PlatformBridge::setHost(nullptr);
    runner.shutdown();
    SDL_Quit();
    MultiplayerTrace::close();
    // Read after the shutdown, which writes the statistics' summary and may fail to; a run asked to
    // record battles that could not keep a replay has failed as well.
    return started && runner.getExitStatus() == 0 && !BattleRecording::hasFailed() ? 0 : 1;
}
