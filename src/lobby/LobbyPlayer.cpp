// LobbyPlayer and LobbyNote: players and the notes about them that lobby processes pass each other.
#include "lobby/LobbyPlayer.h"

#include <charconv>

#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

namespace {

// Indexed by a half byte, 0 to 15.
constexpr char HEX[] = "0123456789abcdef";

}  // namespace

// The result holds no space or newline, which lets a name such as "Jo Li" (4a6f204c69) travel as
// one field of the space-separated texts below.
std::string LobbyPlayer::toHex(const std::string& text) {
    std::string hex;
    for (const char c : text) {
        // Without the cast, a byte above 0x7F could be negative where char is signed and index
        // before the table. 0xC3 gives "c", then "3".
        hex.push_back(HEX[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(HEX[static_cast<unsigned char>(c) & 0xF]);
    }
    return hex;
}

namespace {

// Reverses toHex, and takes upper-case digits as well. Empty text gives an empty string, not a
// failure.
std::optional<std::string> _fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // The end check catches a pair that is only half hexadecimal: "4g" would otherwise pass as
        // 4.
        if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// Parses into a wider type first, so 65536 is refused instead of wrapping to 0.
std::optional<uint16_t> _number(const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Splits at single spaces into exactly count fields.
std::optional<std::vector<std::string>> _fields(const std::string& text, size_t count) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Cuts off all fields but the last. Two spaces in a row give an empty field, they are not
    // merged.
    while (fields.size() + 1 < count) {
        const size_t space = text.find(' ', start);
        if (space == std::string::npos) return std::nullopt;
        fields.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    fields.push_back(text.substr(start));
    // The last field took all the rest, so a space in it means there were too many fields.
    if (fields.back().find(' ') != std::string::npos) return std::nullopt;
    return fields;
}

}  // namespace

std::string LobbyPlayer::serialize() const {
    return id + ' ' + process + ' ' + std::to_string(level) + ' ' + toHex(name);
}

std::optional<LobbyPlayer> LobbyPlayer::parse(const std::string& text) {
    const auto fields = _fields(text, 4);
    if (!fields) return std::nullopt;
    const auto level = _number((*fields)[2]);
    const auto name = _fromHex((*fields)[3]);
    // The text may come from another process, so each field is checked again. The test of name
    // must stay ahead of *name.
    if (!SecureToken::isValidId((*fields)[0]) || !SecureToken::isValidId((*fields)[1]) || !level || !name ||
        !LobbyMessage::isValidPlayerName(*name))
        return std::nullopt;
    // The struct's order puts name before level, the text has level first.
    return LobbyPlayer{(*fields)[0], (*fields)[1], *name, *level};
}

std::string LobbyNote::serialize() const {
    std::string text =
        target + ' ' + static_cast<char>(kind) + ' ' + std::to_string(number) + ' ' + from.serialize() + '\n';
    text.append(data.begin(), data.end());
    return text;
}

std::optional<LobbyNote> LobbyNote::parse(const std::string& text) {
    // The first newline ends the head, as no head field may hold one; data after it is raw and may
    // contain newlines.
    const size_t end = text.find('\n');
    if (end == std::string::npos) return std::nullopt;
    const std::string head = text.substr(0, end);
    // target, kind, number, then the four fields of the player.
    const auto fields = _fields(head, 3 + 4);
    if (!fields) return std::nullopt;
    const std::string& kind = (*fields)[1];
    const auto number = _number((*fields)[2]);
    // Three field lengths plus the three spaces after them: lengths 4, 1 and 2 put the player's
    // text at 10.
    const size_t playerStart = (*fields)[0].size() + kind.size() + (*fields)[2].size() + 3;
    const auto from = LobbyPlayer::parse(head.substr(playerStart));
    // These letters must match the values of Kind; a new kind missing here has its notes refused.
    if (!SecureToken::isValidId((*fields)[0]) || kind.size() != 1 ||
        kind.find_first_not_of("MRLIH") != std::string::npos || !number || !from)
        return std::nullopt;
    LobbyNote note;
    note.kind = static_cast<Kind>(kind[0]);
    note.target = (*fields)[0];
    note.from = *from;
    note.number = *number;
    note.data.assign(text.begin() + static_cast<std::ptrdiff_t>(end) + 1, text.end());
    // A handover carries a whole ticket or none, since an empty one has its own meaning.
    if (note.kind == Kind::HANDOVER && !note.data.empty() && note.data.size() != LobbyMessage::TICKET_SIZE)
        return std::nullopt;
    if (note.kind != Kind::RELAY && note.kind != Kind::HANDOVER && !note.data.empty()) return std::nullopt;
    if (note.data.size() > LobbyMessage::MAX_DATA_SIZE) return std::nullopt;
    return note;
}

}  // namespace lobby
