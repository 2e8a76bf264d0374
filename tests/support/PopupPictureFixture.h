// PopupPictureFixture: a popup drawn offscreen with the built art, on a fresh profile.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Director.h"
#include "engine/base/Color.h"
#include "player/Player.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/FramePixels.h"
#include "support/OffscreenPicture.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"

// What a popup's picture tests draw with: the frame size, the art, and how their screen and texts
// are set up and cleared.
struct PopupPictureArt {
    int width;
    int height;
    const BuiltAtlases& atlases;
    void (*loadFrames)();
    void (*unloadFrames)();
    void (*setUpScreen)();
    void (*resetScreen)();
};

// The design area equals the frame, so design point (x, y) is pixel (x, height - 1 - y). Skips
// when the build has not made the art.
class PopupPictureFixture : public ::testing::Test {
protected:
    explicit PopupPictureFixture(const PopupPictureArt& art) : _art(art) {}

    void SetUp() override {
        if (!_art.atlases.areBuilt()) GTEST_SKIP() << "the build has not made the art";
        _picture = std::make_unique<OffscreenPicture>(_art.width, _art.height);
        ASSERT_TRUE(_picture->isReady());
        engine::Director::purge();
        _art.loadFrames();
        setUpTexts();
        Player::destroyInstance();
    }
    void TearDown() override {
        if (!_picture) return;
        _art.unloadFrames();
        SoundEngine::deinit();
        Player::destroyInstance();
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::Director::purge();
        _picture.reset();
        _art.resetScreen();
    }
    // The screen globals and the texts the popup shows.
    virtual void setUpTexts() { _art.setUpScreen(); }

    static int brightness(const FramePixels& pixels, int x, int designY) {
        const engine::Color4B p = pixels.atDesign(x, designY);
        return p.r + p.g + p.b;
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    std::unique_ptr<OffscreenPicture> _picture;

private:
    PopupPictureArt _art;
};
