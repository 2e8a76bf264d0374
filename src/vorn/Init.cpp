// vorn::init: seeds lrand48, fixes the design area and units, opens the store, adds the search path.
#include "vorn/Init.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

namespace vorn {

namespace {

// Platforms that ship their own resource folder beside the shared one.
std::string platformResourceFolder() {
    const engine::Application* application = engine::Application::getInstance();
    if (application == nullptr) {
        return {};
    }
    switch (application->getTargetPlatform()) {
        case engine::Application::Platform::ANDROID:
            return "../Resources.android";
        case engine::Application::Platform::IOS:
            return "../Resources.ios";
        case engine::Application::Platform::LINUX:
            break;
    }
    return {};
}

std::optional<long> _launchSeed;

}  // namespace

void setLaunchSeed(long seed) {
    _launchSeed = seed;
}

void init(const std::string& packageId, const std::string& /*appName*/, bool portrait,
          const engine::Size& /*referenceSize*/) {
    // The only seeding at launch: every later draw continues this sequence until a two-player
    // battle reseeds it from the shared seed.
    srand48(_launchSeed ? *_launchSeed : static_cast<long>(std::time(nullptr)));

    // The desktop host opens the window (and names it) before launch, so a view always exists.
    engine::View* view = engine::Director::getInstance()->getView();
    if (SCREEN_WIDTH == 0) {
        const engine::Size& frame = view->getFrameSize();
        const DesignSize design =
            clampDesignSize(static_cast<int>(frame.width), static_cast<int>(frame.height), portrait);
        SCREEN_WIDTH = design.width;
        SCREEN_HEIGHT = design.height;
        U = SCREEN_WIDTH / 100;
    }
    view->setDesignResolutionSize(static_cast<float>(SCREEN_WIDTH), static_cast<float>(SCREEN_HEIGHT),
                                  engine::ResolutionPolicy::SHOW_ALL);
    UI_U = computeUiUnit(U, static_cast<int>(view->getDensity()));

    Storage::init(packageId);

    const std::string folder = platformResourceFolder();
    if (!folder.empty()) {
        engine::FileUtils::getInstance()->addSearchPath(folder);
    }
}

}  // namespace vorn
