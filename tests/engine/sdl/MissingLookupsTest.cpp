// Missing lookups are counted where the engine looks names up, and quiet probes are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "HeadlessScreen.h"
#include "TestTempDir.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/MissingLookups.h"
#include "engine/sdl/SdlAudioEngine.h"

using namespace engine;

// Runs a table of lookups for things that don't exist or can't be loaded and checks how many
// misses are counted under the expected kind. The counters are reset before each row, so no row
// depends on an earlier one. A real lookup counts one miss, while hasSpriteFrame() counts none.
// Log output is swallowed during the run, and the handler is set to null at the end.
TEST(MissingLookupsTest, EachKindIsCountedByItsLookup) {
    HeadlessScreen screen;  // the director, its texture cache and the offscreen renderer
    ASSERT_TRUE(screen.isReady());
    setLogHandler([](const std::string&) {});
    SdlAudioEngine audio;
    // This file exists but holds plain text, so the load fails on its content rather than its
    // path; that must count as a missing texture too.
    const std::filesystem::path notAPicture = testTempDir("pyravel-missing-lookups") / "words.png";
    std::ofstream(notAPicture) << "not a picture";
    using Kind = MissingLookups::Kind;
    const struct {
        const char* what;
        std::function<void()> lookup;
        Kind kind;
        int counted;
    } cases[] = {
        {"sprite frame", [] { SpriteFrameCache::getInstance()->getSpriteFrameByName("no_such_frame"); },
         Kind::SPRITE_FRAME, 1},
        {"probing a sprite frame", [] { SpriteFrameCache::getInstance()->hasSpriteFrame("no_such_frame"); },
         Kind::SPRITE_FRAME, 0},
        {"texture", [] { Director::getInstance()->getTextureCache()->addImage("no/such/texture.png"); },
         Kind::TEXTURE, 1},
        {"texture that is no picture",
         [&notAPicture] { Director::getInstance()->getTextureCache()->addImage(notAPicture.string()); },
         Kind::TEXTURE, 1},
        {"sound effect", [&audio] { audio.playEffect("sfx/no_such_sound.ogg"); }, Kind::SOUND, 1},
        {"music", [&audio] { audio.playBackgroundMusic("sfx/no_such_music.ogg"); }, Kind::SOUND, 1},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share one EXPECT line.
        SCOPED_TRACE(c.what);
        MissingLookups::reset();
        c.lookup();
        EXPECT_EQ(MissingLookups::get(c.kind), c.counted);
    }
    setLogHandler(nullptr);
    std::filesystem::remove_all(notAPicture.parent_path());
}
