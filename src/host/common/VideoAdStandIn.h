// VideoAdStandIn: a few seconds of "reward video" with the events a phone's video player reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/common/HostEvents.h"

class DialogOverlay;

// There are no video ads on the desktop, but the shop's rewards hang on their events, so the host
// plays a short countdown instead: "started" at once, then "completed" (the reward) and "ended" when
// it has run out, or only "ended" when the player closes it early, as with a skipped video. As ad
// networks do, it fills only a few videos an hour: beyond that it answers "unavailable". The times of
// the rewarded ones are kept in the writable directory, so a restart does not refill the hour.
class VideoAdStandIn {
public:
    static constexpr float DURATION = 5.0f;
    static constexpr int MAX_REWARDS_PER_HOUR = 3;
    static constexpr double HOUR_SECONDS = 3600.0;
    static constexpr const char* FILE_NAME = "videoads.plist";
    using TextLookup = std::function<std::string(const std::string& key)>;
    // Seconds of the wall clock; replaceable for tests.
    using Clock = std::function<double()>;

    VideoAdStandIn(DialogOverlay& dialogs, HostEventSink sink, TextLookup text);
    ~VideoAdStandIn();
    VideoAdStandIn(const VideoAdStandIn&) = delete;
    VideoAdStandIn& operator=(const VideoAdStandIn&) = delete;

    // Starts the countdown; a second call while one runs is ignored.
    void play();
    bool isPlaying() const { return _dialog != 0; }
    float getRemaining() const { return _remaining; }
    // Advances the countdown (the host calls it every frame while playing).
    void update(float dt);
    // Stops the per-frame callback; the engine is about to go away.
    void detach();
    void setClock(Clock clock) { _clock = std::move(clock); }
    // Rewarded videos in the last hour.
    int getRecentRewards();

private:
    void _finish(bool completed);
    void _loadRewards();
    void _saveRewards() const;
    static std::string _path();
    std::string _countdownText() const;

    DialogOverlay& _dialogs;
    HostEventSink _sink;
    TextLookup _text;
    int _dialog = 0;
    float _remaining = 0.0f;
    Clock _clock;
    std::vector<double> _rewardTimes;
    bool _rewardsLoaded = false;
};
