// ShopPopupPictureFixture: a shop popup drawn offscreen with the built art, on a fresh profile.
#pragma once

#include "AchievementsPopupTestSupport.h"
#include "support/PopupPictureFixture.h"

// The shop's popups share the achievements list's screen and art.
class ShopPopupPictureFixture : public PopupPictureFixture {
protected:
    ShopPopupPictureFixture()
        : PopupPictureFixture({achievements_test::WIDTH, achievements_test::HEIGHT,
                               achievements_test::ATLASES, achievements_test::loadFrames,
                               achievements_test::unloadFrames, achievements_test::setUpScreen,
                               achievements_test::resetScreen}) {}
};
