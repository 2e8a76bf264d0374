// LobbyPlayer and LobbyNote: players and the notes about them that lobby processes pass each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lobby {

// A player as every lobby process sees it: who, on which process, and what the others are shown.
struct LobbyPlayer {
    std::string id;       // SecureToken::id()
    std::string process;  // the id of the process the player is connected to
    std::string name;
    uint16_t level = 0;

    // "ID PROCESS LEVEL HEXNAME": ids first, so a script can read the process without parsing further.
    std::string serialize() const;
    static std::optional<LobbyPlayer> parse(const std::string& text);
    // Two lower-case hexadecimal digits per byte: a name as it may appear in a key.
    static std::string toHex(const std::string& text);
};

// What one process tells another about a player connected to it.
struct LobbyNote {
    // HANDOVER tells the process of a waiting player that its opponent comes over to it with the
    // ticket in data; without a ticket, that the opponent who took it went, so it waits again.
    enum class Kind : uint8_t { MATCHED = 'M', RELAY = 'R', LEFT = 'L', INVITED = 'I', HANDOVER = 'H' };

    Kind kind = Kind::RELAY;
    std::string target;  // the id of the player the note is for
    LobbyPlayer from;    // MATCHED, HANDOVER: the opponent; RELAY, LEFT: the partner; INVITED: the inviter
    // MATCHED: seat; LEFT: the LeaveReason; INVITED: open invitations; RELAY: how it is delivered
    uint16_t number = 0;
    std::vector<uint8_t> data;  // RELAY: the game's message; HANDOVER: the ticket

    std::string serialize() const;
    static std::optional<LobbyNote> parse(const std::string& text);
};

}  // namespace lobby
