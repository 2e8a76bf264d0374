// GameHostEvents: the host events that concern the whole game rather than one scene.
#pragma once

#include <vector>

// A saved game loaded from the game services replaces the store under the running profile, and
// invitations to a two-player battle are counted for the shop; both must be heard whichever scene
// runs, so launch subscribes them once.
class GameHostEvents {
public:
    GameHostEvents() = delete;

    static void listen();
    // Tests start each case without subscriptions.
    static void stopListening();

    // The leading decimal integer of text after optional blanks and a sign; 0 when there is none.
    static int readInvitationCount(const char* text);

private:
    static std::vector<int> _subscriptions;
};
