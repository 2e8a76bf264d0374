// SaveProblemNotice: tells the player when progress stops reaching the disk, and when it does again.
#pragma once

#include "vorn/storage/Storage.h"

// A full disk (or one that cannot be written) fails every save while the game plays on as if
// nothing happened: purchases look done and are lost at the next start. The store keeps its
// changes in memory and writes all of them again at the next save; this tells the player once
// when saving starts to fail and once when a save succeeds again, in the game's own messages.
// A game whose data folder another game has taken over saves nothing more, which is told once too.
class SaveProblemNotice {
public:
    SaveProblemNotice() = delete;

    static constexpr const char* FAILED_MESSAGE_KEY = "system_save_failed";
    static constexpr const char* RESUMED_MESSAGE_KEY = "system_save_resumed";
    static constexpr const char* TAKEN_OVER_MESSAGE_KEY = "system_save_taken_over";

    // Subscribes to the store's save outcomes; stopListening forgets them and the state (tests).
    static void listen();
    static void stopListening();

private:
    enum class State { SAVING, FAILING, TAKEN_OVER };

    static void _onSave(vorn::Storage::SaveOutcome outcome);
    static void _tell(State state, const char* messageKey);

    static State _state;
};
