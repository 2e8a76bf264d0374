// ServicesOutbox: what the game reported while the game services could not be reached, until it is sent.
#pragma once

#include <map>
#include <optional>
#include <string>

// Kept in "services-outbox.plist" beside the store, so that a game closed while offline still sends
// it later: the highest level with the battles won (and their seconds) since the last report, the
// achievements' highest values, the last saved game, and whether an account is still to be made.
// Sending clears only what was sent: what arrives meanwhile waits for the next time.
class ServicesOutbox {
public:
    static constexpr const char* FILE_NAME = "services-outbox.plist";

    struct SavedGame {
        int level = 0;
        std::string store;
        std::string savedAt;
    };
    struct Content {
        int level = 0;
        int battles = 0;
        double seconds = 0;
        std::map<std::string, int> achievements;
        std::optional<SavedGame> savedGame;
        bool wantsAccount = false;
        bool isEmpty() const {
            return level == 0 && battles == 0 && achievements.empty() && !savedGame && !wantsAccount;
        }
    };

    const Content& content();
    void recordLevel(int level);
    void recordWonBattle(double seconds);
    void recordAchievement(const std::string& id, int value);
    void recordSavedGame(SavedGame savedGame);
    void setWantsAccount(bool wants);
    // Takes out what was sent (the level and achievements only when nothing higher came since).
    void sent(const Content& sent);

private:
    void _load();
    void _write();
    bool _loaded = false;
    Content _content;
};
