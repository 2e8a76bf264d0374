// ShopPopupPictureFixture: a shop popup drawn offscreen with the built art, on a fresh profile.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AchievementsPopupTestSupport.h"
#include "engine/Director.h"
#include "engine/base/Color.h"
#include "player/Player.h"
#include "sound/SoundEngine.h"
#include "support/FramePixels.h"
#include "support/OffscreenPicture.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"

// The design area equals the frame, so design point (x, y) is pixel (x, HEIGHT - 1 - y). Skips
// when the build has not made the art.
class ShopPopupPictureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!achievements_test::ATLASES.areBuilt()) GTEST_SKIP() << "the build has not made the art";
        _picture = std::make_unique<OffscreenPicture>(achievements_test::WIDTH, achievements_test::HEIGHT);
        ASSERT_TRUE(_picture->isReady());
        engine::Director::purge();
        achievements_test::loadFrames();
        setUpTexts();
        Player::destroyInstance();
    }
    void TearDown() override {
        if (!_picture) return;
        achievements_test::unloadFrames();
        SoundEngine::deinit();
        Player::destroyInstance();
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::Director::purge();
        _picture.reset();
        achievements_test::resetScreen();
    }
    // The screen globals and the texts the popup shows.
    virtual void setUpTexts() { achievements_test::setUpScreen(); }

    static int brightness(const FramePixels& pixels, int x, int designY) {
        const engine::Color4B p = pixels.atDesign(x, designY);
        return p.r + p.g + p.b;
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    std::unique_ptr<OffscreenPicture> _picture;
};
