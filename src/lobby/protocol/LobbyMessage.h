// LobbyMessage: what the match service and its players say to each other, built and checked byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lobby {

// Every ENet packet between a player and the lobby is one message with the same layout:
// kind (1 byte), number (2 bytes, little-endian), level (2 bytes), text length (1 byte), the text,
// then the data (the rest of the packet: the game's message in a RELAY, a ticket in a HELLO or a
// REDIRECT, the fields of the services' messages). Packets come from anyone on the network, so
// decode() accepts only what encode() could have made: a known kind, lengths that describe the
// packet exactly, a text of the form the kind expects, and data only where it belongs.
enum class MessageKind : uint8_t {
    // player → lobby; a request's level (when not 0) is the player's highest level by now
    HELLO = 1,              // number: protocol version, level: highest level, text: player name,
                            // data: nothing, or the ticket of a REDIRECT to a waiting opponent
    QUICK_MATCH = 2,        // wait for the nearest level
    CREATE_ROOM = 3,        // answered by ROOM_OPENED
    JOIN_ROOM = 4,          // text: the room code
    INVITE = 5,             // text: the invited player's name
    ACCEPT_INVITATION = 6,  // joins the longest-waiting inviter
    CANCEL = 7,             // stops waiting, or ends the match (the player stays connected)
    STILL_HERE = 9,         // nothing to ask: keeps a quiet player from being let go as idle
    // the game services, before or without a hello: number: a ServiceCall, data: its ServiceFields
    SERVICE = 10,
    // both ways once paired: data is the game's message, passed on untouched; number: RELAY_RELIABLE,
    // or RELAY_SEQUENCED for what the game repeats (sent unreliably, in order, stale ones dropped);
    // level: the sender's clock in milliseconds (wrapping), which the lobby's rate limit counts by
    RELAY = 8,
    // lobby → player
    WELCOME = 16,       // number: open invitations
    REFUSED = 17,       // number: a RefusalReason
    ROOM_OPENED = 18,   // text: the code to share
    INVITED = 19,       // number: open invitations, text: the latest inviter
    MATCHED = 20,       // number: seat (0 waited, 1 came), level: the opponent's, text: the opponent's name
    PARTNER_LEFT = 21,  // number: a LeaveReason
    WAITING = 22,       // in the queue, or the invitation is out: an opponent will come
    // Go to another lobby process: number: its port, text: its host, data: nothing (this one is
    // full) or a ticket to say hello with there (the opponent waits on that process).
    REDIRECT = 23,
    SERVICE_ANSWER = 24,  // number: the ServiceCall answered, level: a ServiceStatus, data: ServiceFields
};

enum class RefusalReason : uint16_t {
    VERSION = 1,      // the lobby speaks another protocol version
    NAME = 2,         // not a name a player can have
    NAME_TAKEN = 3,   // someone of that name, or of one that looks alike, is online
    NO_ROOM = 4,      // no open room has that code
    NO_PLAYER = 5,    // nobody of that name is online, or the invitation is gone
    BUSY = 6,         // not now: already waiting or playing
    FULL = 7,         // the lobby serves as many players as it can
    UNAVAILABLE = 8,  // the service is busy (its shared state does not answer): try again shortly
    NAME_HIDDEN = 9,  // the name holds characters that show nothing or turn the text's direction
};

enum class LeaveReason : uint16_t {
    LEFT = 1,       // the opponent said goodbye
    TIMED_OUT = 2,  // the opponent stopped answering
    ABORTED = 3,    // the opponent's lobby process went away
};

struct LobbyMessage {
    static constexpr uint16_t PROTOCOL_VERSION = 2;
    static constexpr size_t HEADER_SIZE = 6;
    static constexpr size_t MAX_TEXT_LENGTH = 32;
    // A relayed game message, with its frame's header and name. The largest battle update of
    // simulated matches is 129 bytes (a monster's state takes 10, and a wave brings at most 8); this
    // holds one with 400 monsters, and keeps what a flood of relays can make the lobby hold small.
    static constexpr size_t MAX_DATA_SIZE = 4096;
    static constexpr size_t MAX_SIZE = HEADER_SIZE + MAX_TEXT_LENGTH + MAX_DATA_SIZE;
    static constexpr uint16_t RELAY_RELIABLE = 0;
    static constexpr uint16_t RELAY_SEQUENCED = 1;
    static constexpr size_t ROOM_CODE_LENGTH = 8;
    static constexpr size_t TICKET_SIZE = 16;
    // Room codes are typed by people: no 0/O, 1/I/L look-alikes.
    static constexpr const char* ROOM_CODE_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

    MessageKind kind = MessageKind::HELLO;
    uint16_t number = 0;
    uint16_t level = 0;
    std::string text;
    std::vector<uint8_t> data;

    static LobbyMessage make(MessageKind kind, uint16_t number = 0, std::string text = {},
                             uint16_t level = 0);
    static LobbyMessage hello(const std::string& playerName, uint16_t level,
                              std::vector<uint8_t> ticket = {});
    static LobbyMessage relay(std::vector<uint8_t> data, bool reliable = true);

    // Whether ENet must deliver this message (every kind but a sequenced RELAY): on the reliable
    // channel; the rest go unreliably on their own channel, where a lost one holds nothing up.
    bool isReliable() const { return kind != MessageKind::RELAY || number != RELAY_SEQUENCED; }

    // The message's bytes; empty when a field breaks the rules (nothing invalid is ever sent).
    std::vector<uint8_t> encode() const;
    // The message in exactly these bytes, or nothing for anything malformed.
    static std::optional<LobbyMessage> decode(const uint8_t* bytes, size_t size);

    // 1 to MAX_TEXT_LENGTH bytes of printable UTF-8.
    static bool isValidPlayerName(const std::string& name);
    // ROOM_CODE_LENGTH characters of ROOM_CODE_ALPHABET.
    static bool isValidRoomCode(const std::string& code);
    // A host name or IPv4 address of letters, digits, dots and hyphens, up to MAX_TEXT_LENGTH.
    static bool isValidHost(const std::string& host);

private:
    bool _isValid() const;
};

}  // namespace lobby
