// The remembered window state as read back from its file: what does not fit is left unknown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TestTempDir.h"
#include "engine/base/FileUtils.h"
#include "engine/sdl/WindowSettings.h"

using namespace engine;

// Writes one damaged or partial settings file after another to the same path and compares what is
// loaded with the expected state. A missing file comes first, before anything has been written,
// and must give the default settings.
TEST(WindowSettingsTest, DamagedFilesAreLeftUnknown) {
    const auto dir = testTempDir("pyravel-window-settings");
    const std::string file = (dir / WindowSettings::FILE_NAME).string();
    EXPECT_EQ(WindowSettings::load(file), WindowSettings()) << "the first start has no file";
    // Width and height stand or fall together: a width of 99999 also discards the height of 600,
    // while the valid fullscreen flag beside them is kept.
    const std::vector<std::pair<std::string, WindowSettings>> cases = {
        {"", {}},
        {"not a property list", {}},
        {"<plist><dict><key>width</key><integer>800</integer></dict></plist>", {}},
        {"<plist><dict><key>width</key><integer>99999</integer><key>height</key><integer>600</integer>"
         "<key>fullscreen</key><true/></dict></plist>",
         {0, 0, true}},
        {"<plist><dict><key>width</key><string>800</string><key>height</key><integer>600</integer>"
         "<key>fullscreen</key><string>yes</string></dict></plist>",
         {}},
        {"<plist><dict><key>width</key><integer>800</integer><key>height</key><integer>600</integer></dict>"
         "</plist>",
         {800, 600, false}},
    };
    for (const auto& [text, expected] : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // load() reads it.
        std::ofstream(file, std::ios::trunc) << text;
        EXPECT_EQ(WindowSettings::load(file), expected) << text;
    }
    FileUtils::destroyInstance();
    std::filesystem::remove_all(dir);
}
