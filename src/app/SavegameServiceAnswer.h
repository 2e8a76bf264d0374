// SavegameServiceAnswer: what the savegame service's JSON answers mean for the support flow.
#pragma once

#include <string>

// The service's answers are outside input: anything that is not exactly one of the documented
// shapes counts as "not done yet" (a recovery) or "failed" (an upload), so a broken or hostile
// answer can neither install a store nor delete the player's marker.
class SavegameServiceAnswer {
public:
    enum class Recovery {
        REPAIRED,    // {"data": Base64 of the repaired store file}
        PROCESSING,  // {"errors": {"code": 1}}, any other code, or anything unexpected
        FAILED,      // {"errors": {"code": 2}}: the store cannot be repaired
    };

    SavegameServiceAnswer() = delete;

    // The answer to "getsavegame"; storeText receives the decoded store file for REPAIRED and is
    // emptied otherwise.
    static Recovery readRecovery(int status, const std::string& body, std::string& storeText);
    // The answer to "storesavegame": accepted only for status 200 and {"data": true}.
    static bool readUploadAccepted(int status, const std::string& body);
};
