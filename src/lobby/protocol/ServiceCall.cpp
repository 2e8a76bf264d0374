// ServiceCall: the game services' requests and answers (accounts, saved games, leaderboard, achievements).
#include "lobby/protocol/ServiceCall.h"

#include <charconv>

namespace lobby {

// The fields "ab" and "" become 2, 0, 'a', 'b', 0, 0. A field above 65535 bytes does not fit its
// prefix and empties the whole result. The total is not limited here; LobbyMessage::encode()
// refuses data above MAX_DATA_SIZE.
std::vector<uint8_t> ServiceFields::encode(const std::vector<std::string>& fields) {
    std::vector<uint8_t> data;
    for (const std::string& field : fields) {
        if (field.size() > 0xFFFF) return {};
        data.push_back(static_cast<uint8_t>(field.size() & 0xFF));
        data.push_back(static_cast<uint8_t>(field.size() >> 8));
        data.insert(data.end(), field.begin(), field.end());
    }
    return data;
}

// No data gives an empty list, not a failure. The number of fields and their contents are left to
// the caller to check.
std::optional<std::vector<std::string>> ServiceFields::decode(const std::vector<uint8_t>& data) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < data.size()) {
        // at never passes data.size(), so this subtraction cannot wrap around; the same holds for
        // the length check below.
        if (data.size() - at < 2) return std::nullopt;
        const size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        if (data.size() - at < length) return std::nullopt;
        fields.emplace_back(reinterpret_cast<const char*>(data.data() + at), length);
        at += length;
    }
    return fields;
}

LobbyMessage ServiceFields::request(ServiceCall call, const std::vector<std::string>& fields) {
    LobbyMessage message = LobbyMessage::make(MessageKind::SERVICE, static_cast<uint16_t>(call));
    message.data = encode(fields);
    return message;
}

LobbyMessage ServiceFields::answer(ServiceCall call, ServiceStatus status,
                                   const std::vector<std::string>& fields) {
    LobbyMessage message = LobbyMessage::make(MessageKind::SERVICE_ANSWER, static_cast<uint16_t>(call), {},
                                              static_cast<uint16_t>(status));
    message.data = encode(fields);
    return message;
}

std::optional<long> ServiceFields::number(const std::string& field, long maximum) {
    long value = 0;
    // Signs and spaces are refused, while leading zeros pass: "007" gives 7.
    if (field.empty() || field.size() > 12 || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Twelve digits can overflow where long has 32 bits; from_chars then reports an error instead
    // of a wrapped value.
    if (error != std::errc() || end != field.data() + field.size() || value > maximum) return std::nullopt;
    return value;
}

bool ServiceFields::isValidAchievementId(const std::string& id) {
    return !id.empty() && id.size() <= ServiceLimits::MAX_ACHIEVEMENT_ID_LENGTH &&
           id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

}  // namespace lobby
