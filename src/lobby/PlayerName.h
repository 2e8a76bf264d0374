// PlayerName: which names the lobby admits, and when two names count as one.
#pragma once

#include <optional>
#include <string>

#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// A name is shown to other players, so what it shows must be all there is: a name with characters
// that show nothing (zero-width ones) or turn the text's direction is refused. Names that look
// alike are one name: "Victim", "victim", "Victim " and "Vіctim" (with a Cyrillic і) share one key,
// ICU's confusable skeleton of the name folded by NFKC case folding, spaces at its ends dropped.
class PlayerName {
public:
    // Nothing for an admissible name, else the reason to refuse it.
    static std::optional<RefusalReason> refusal(const std::string& name);
    // The key names are unique by (UTF-8); empty for a name that is not well-formed UTF-8.
    static std::string key(const std::string& name);
};

}  // namespace lobby
