// LocalGameServices: sign-in, leaderboard, achievements and saved games kept on this computer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

// The desktop has no online game services, so the host keeps what they would keep in the writable
// directory: whether the player is signed in, the best score, the highest value reported per
// achievement ("gameservices.plist"), and one saved game ("snapshot.plist"), the whole store file
// with the level it was saved at. The directory is looked up on every use, because the command line
// may move it after the host was made. Scores and achievements arrive several times per kill, so
// their file is written at most once per second (saveIfDue) and whenever the host asks (save: scene
// changes, exit); while signed out nothing is recorded, as the real services would not either.
class LocalGameServices {
public:
    // Seconds on a steady clock; replaceable for tests.
    using Clock = std::function<double()>;
    static constexpr double SAVE_INTERVAL_SECONDS = 1.0;

    static constexpr const char* STATE_FILE = "gameservices.plist";
    static constexpr const char* SNAPSHOT_FILE = "snapshot.plist";
    static constexpr const char* SIGNED_IN = "success";
    static constexpr const char* SIGNED_OUT = "signedOut";

    struct Snapshot {
        int level = 0;
        std::string savedAt;  // local time, "YYYY-MM-DD HH:MM"
        std::string storeText;
    };

    LocalGameServices();
    void setClock(Clock clock) { _clock = std::move(clock); }

    bool isSignedIn();
    void signIn();
    void signOut();

    int getBestScore();
    // Keeps the higher of the stored and the new score (signed in only).
    void submitScore(int score);
    // Keeps the highest value reported for the id (steps of incremental achievements only grow;
    // signed in only).
    void reportAchievement(const std::string& id, int value);
    std::map<std::string, int> getAchievements();

    bool hasUnsavedChanges() const { return _unsaved; }
    // Writes unsaved changes when the last write is at least SAVE_INTERVAL_SECONDS ago.
    void saveIfDue();
    // Writes unsaved changes now.
    void save();

    bool saveSnapshot(int level, const std::string& storeText);
    std::optional<Snapshot> loadSnapshot() const;

private:
    void _load();
    void _changed();
    void _write();
    static std::string _path(const char* file);

    Clock _clock;
    std::optional<double> _lastWrite;
    bool _unsaved = false;
    bool _loaded = false;
    bool _signedIn = false;
    int _bestScore = 0;
    std::map<std::string, int> _achievements;
};
