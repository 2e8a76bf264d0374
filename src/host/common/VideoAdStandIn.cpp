// VideoAdStandIn: a few seconds of "reward video" with the events a phone's video player reports.
#include "host/common/VideoAdStandIn.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "host/common/DialogOverlay.h"

namespace {
// Together with the object's address this names the scheduled callback, so schedule and both
// unschedule calls must use the same key.
constexpr const char* UPDATE_KEY = "hostVideoAd";
}  // namespace

VideoAdStandIn::VideoAdStandIn(DialogOverlay& dialogs, HostEventSink sink, TextLookup text)
    : _dialogs(dialogs), _sink(std::move(sink)), _text(std::move(text)), _clock([] {
          // Wall clock time, because the reward times are written to a file and compared again
          // after a restart; a steady clock's readings would mean nothing there.
          return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      }) {}

VideoAdStandIn::~VideoAdStandIn() {
    detach();
}

void VideoAdStandIn::play() {
    if (isPlaying()) {
        engine::log("VideoAdStandIn: a video is already playing");
        return;
    }
    // Only completed videos count towards the limit, so closing one early uses up nothing. At the
    // limit no dialog opens, and "unavailable" is the only event sent.
    if (getRecentRewards() >= MAX_REWARDS_PER_HOUR) {
        _sink("videoAdEvent", "unavailable", "", "");
        return;
    }
    // Must come before _countdownText, which reads it for the dialog's first text.
    _remaining = DURATION;
    HostDialog dialog;
    dialog.title = _text("host_video_ad_title");
    dialog.text = _countdownText();
    dialog.buttons.push_back({_text("host_close"), [this](const std::string&) { _finish(false); }});
    dialog.defaultButton = -1;
    dialog.cancelButton = 0;
    // From here isPlaying is true, since a dialog number other than 0 is what marks a running
    // video.
    _dialog = _dialogs.show(std::move(dialog));
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { update(dt); }, this, 0.0f,
                                                              false, UPDATE_KEY);
    _sink("videoAdEvent", "started", "", "");
}

void VideoAdStandIn::update(float dt) {
    if (!isPlaying()) return;
    // Counts only while the video is on screen, not while it waits behind another dialog.
    if (_dialogs.currentId() != _dialog) return;
    _remaining -= dt;
    if (_remaining <= 0.0f) {
        _dialogs.close(_dialog);
        // The dialog is closed before _finish, which sets its number to 0.
        _finish(true);
        return;
    }
    _dialogs.setText(_dialog, _countdownText());
}

// Unlike _finish this sends no event and records no reward: the video just vanishes.
void VideoAdStandIn::detach() {
    if (!isPlaying()) return;
    engine::Director::getInstance()->getScheduler()->unschedule(UPDATE_KEY, this);
    _dialogs.close(_dialog);
    _dialog = 0;
}

// Both ends of a video meet here: the close button with false, the countdown with true. The
// playing state is cleared before any event goes out, so a listener that calls play from an event
// finds no video running.
void VideoAdStandIn::_finish(bool completed) {
    engine::Director::getInstance()->getScheduler()->unschedule(UPDATE_KEY, this);
    _dialog = 0;
    _remaining = 0.0f;
    if (completed) {
        // The reward is recorded and written before "completed" is sent, so it already counts when
        // the game hears of it.
        _rewardTimes.push_back(_clock());
        _saveRewards();
        _sink("videoAdEvent", "completed", "", "");
    }
    _sink("videoAdEvent", "ended", "", "");
}

std::string VideoAdStandIn::_countdownText() const {
    // Rounded up, so 4.2 seconds left shows 5 and 0.3 shows 1. Zero is not shown, because update
    // ends the video there.
    return _text("host_video_ad_text") + "\n" + std::to_string(static_cast<int>(std::ceil(_remaining)));
}

std::string VideoAdStandIn::_path() {
    return engine::FileUtils::getInstance()->getWritablePath() + FILE_NAME;
}

// Drops the times outside the last hour, then counts the rest. With the clock at 10000, a reward
// at 6401 counts and one at 6400 does not. The file keeps the dropped times until the next reward
// is saved.
int VideoAdStandIn::getRecentRewards() {
    _loadRewards();
    const double now = _clock();
    // A clock set back counts nothing as recent twice: times ahead of now are dropped too.
    std::erase_if(_rewardTimes, [now](double at) { return at <= now - HOUR_SECONDS || at > now; });
    return static_cast<int>(_rewardTimes.size());
}

void VideoAdStandIn::_loadRewards() {
    // Loading appends to _rewardTimes, so a second run would count each stored reward twice.
    if (_rewardsLoaded) return;
    _rewardsLoaded = true;
    const engine::VariantMap state = engine::FileUtils::getInstance()->getValueMapFromFile(_path());
    const auto times = state.find("rewarded_at");
    if (times == state.end()) return;
    for (const engine::Variant& at : times->second.asValueVector()) _rewardTimes.push_back(at.asDouble());
}

void VideoAdStandIn::_saveRewards() const {
    engine::ValueVector times;
    for (const double at : _rewardTimes) times.emplace_back(at);
    if (!engine::FileUtils::getInstance()->writeValueMapToFile({{"rewarded_at", engine::Variant(times)}},
                                                               _path()))
        engine::log("VideoAdStandIn: cannot write %s", _path().c_str());
}
