// The rewarded-video stand-in: a countdown with the events of a phone's video player.
#include <gtest/gtest.h>

#include "HostFixture.h"

namespace {

class VideoAdTest : public HostFixture {
protected:
    // Boils the recorded events down to the first argument of each videoAdEvent, in order, so one
    // comparison covers both which words came and their sequence.
    std::vector<std::string> words() const {
        std::vector<std::string> result;
        for (const SentEvent& event : _events.named("videoAdEvent")) result.push_back(event.a1);
        return result;
    }
};

TEST_F(VideoAdTest, PlaysForItsDurationThenRewardsAndEnds) {
    _host->playVideoAd(true);
    EXPECT_EQ(words(), (std::vector<std::string>{"started"}));
    ASSERT_NE(_host->getDialogs().current(), nullptr);
    EXPECT_EQ(_host->getDialogs().current()->text, "Your reward is on its way\n5");
    _host->playVideoAd(true);  // already playing: ignored
    // 180 steps of 1/60 s are three seconds, so the 5 shown at the start becomes 2. A restart by
    // the second call would show a higher number.
    frames(60 * 3, 1.0f / 60.0f);
    EXPECT_EQ(_host->getDialogs().current()->text, "Your reward is on its way\n2");
    EXPECT_EQ(words(), (std::vector<std::string>{"started"}));
    // 180 + 115 = 295 frames, five short of the 300 that make five seconds at 60 a second. The six
    // below reach 301, leaving a frame for rounding.
    frames(60 * 2 - 5);
    EXPECT_EQ(words(), (std::vector<std::string>{"started"})) << "not before the video is over";
    frames(6);
    EXPECT_EQ(words(), (std::vector<std::string>{"started", "completed", "ended"}));
    EXPECT_EQ(_host->getDialogs().current(), nullptr);
    EXPECT_FALSE(_host->getVideoAd().isPlaying());
    EXPECT_EQ(_gameKeys + _gameTouches, 0);
}

TEST_F(VideoAdTest, ClosingEarlyEndsWithoutTheReward) {
    _host->playVideoAd(false);
    frames(60);
    tapButton(0);
    // Runs on past the moment the video would have finished, so a late "completed" from the closed
    // video would show up.
    frames(60 * 5);
    EXPECT_EQ(words(), (std::vector<std::string>{"started", "ended"}));

    // A second video plays afresh; the back key closes it too.
    _host->playVideoAd(false);
    key(engine::KeyCode::KEY_BACK);
    EXPECT_EQ(words(), (std::vector<std::string>{"started", "ended", "started", "ended"}));
}

TEST_F(VideoAdTest, CountdownWaitsBehindAnEarlierDialog) {
    _host->showMessage("first");
    _host->playVideoAd(true);
    // Six seconds outlast the whole video, yet only "started" is sent: that event comes at once,
    // while the countdown needs its dialog in front.
    frames(60 * 6);
    EXPECT_EQ(words(), (std::vector<std::string>{"started"}));
    tapButton(0);
    frames(60 * 5 + 2);
    EXPECT_EQ(words(), (std::vector<std::string>{"started", "completed", "ended"}));
}

}  // namespace
