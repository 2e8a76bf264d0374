// The rewarded-video stand-in: a countdown with the events of a phone's video player.
#include <gtest/gtest.h>

#include "HostFixture.h"

namespace {

class VideoAdTest : public HostFixture {
protected:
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
    frames(60 * 3, 1.0f / 60.0f);
    EXPECT_EQ(_host->getDialogs().current()->text, "Your reward is on its way\n2");
    EXPECT_EQ(words(), (std::vector<std::string>{"started"}));
    // 180 + 115 = 295 frames, just short of the 300 that five seconds take at 60 a second; the 6
    // below bring it to 301.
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
    // Runs past the full five seconds, so a countdown still going after the close would show up as
    // a late "completed".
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
    // 360 frames would outlast the video, yet only "started" is sent, because the countdown has
    // not begun behind the first dialog.
    frames(60 * 6);
    EXPECT_EQ(words(), (std::vector<std::string>{"started"}));
    tapButton(0);
    frames(60 * 5 + 2);
    EXPECT_EQ(words(), (std::vector<std::string>{"started", "completed", "ended"}));
}

TEST_F(VideoAdTest, AFewVideosAnHourThenUnavailableEvenAfterARestart) {
    double now = 1.8e9;
    _host->getVideoAd().setClock([&now] { return now; });
    auto watch = [this] {
        // Cleared so that words() returns the events of this video only.
        _events.clear();
        _host->playVideoAd(true);
        frames(60 * 5 + 2);
        return words();
    };
    const std::vector<std::string> rewarded{"started", "completed", "ended"};
    for (int i = 0; i < VideoAdStandIn::MAX_REWARDS_PER_HOUR; ++i) {
        EXPECT_EQ(watch(), rewarded) << "video " << i + 1;
        now += 60.0;
    }
    EXPECT_EQ(watch(), (std::vector<std::string>{"unavailable"})) << "the hour's videos are used up";
    EXPECT_EQ(_host->getDialogs().current(), nullptr) << "no countdown for an unavailable video";

    // The times are kept: a new game in the same folder has no fresh hour either.
    _host = makeHost({});
    _host->getVideoAd().setClock([&now] { return now; });
    EXPECT_EQ(watch(), (std::vector<std::string>{"unavailable"}));
    // Three minutes after the first video: only that one has become an hour old.
    now += VideoAdStandIn::HOUR_SECONDS - 3 * 60.0 + 1.0;
    // The clock now stands HOUR_SECONDS + 1 after the first video but HOUR_SECONDS - 59 after the
    // second, so one place is free and this video takes it.
    EXPECT_EQ(watch(), rewarded);
    EXPECT_EQ(watch(), (std::vector<std::string>{"unavailable"}));
}

}  // namespace
