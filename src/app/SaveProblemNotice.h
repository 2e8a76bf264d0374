// SaveProblemNotice: tells the player when progress stops reaching the disk, and when it does again.
#pragma once

// A full disk (or one that cannot be written) fails every save while the game plays on as if
// nothing happened: purchases look done and are lost at the next start. The store keeps its
// changes in memory and writes all of them again at the next save; this tells the player once
// when saving starts to fail and once when a save succeeds again, in the game's own messages.
class SaveProblemNotice {
public:
    SaveProblemNotice() = delete;

    static constexpr const char* FAILED_MESSAGE_KEY = "system_save_failed";
    static constexpr const char* RESUMED_MESSAGE_KEY = "system_save_resumed";

    // Subscribes to the store's save outcomes; stopListening forgets them and the state (tests).
    static void listen();
    static void stopListening();

private:
    static void _onSave(bool saved);

    static bool _failing;
};
