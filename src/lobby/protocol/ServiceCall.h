// ServiceCall: the game services' requests and answers (accounts, saved games, leaderboard, achievements).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// A request is a SERVICE message whose number is the call and whose data are its fields; the answer
// is a SERVICE_ANSWER with the same number, a status in its level and the answer's fields. Services
// need no hello: a game connects, signs in with its account's secret, asks, and goes again, while
// the matches of the same account's other devices go on.
enum class ServiceCall : uint16_t {
    CREATE_ACCOUNT = 1,        // [name] → [account, secret]
    SIGN_IN = 2,               // [account, secret] → [name]
    LINK_CODE = 3,             // [] → [code]: another device types it within LINK_CODE_SECONDS
    USE_LINK_CODE = 4,         // [code] → [account, secret, name]: a secret of this device's own
    SAVE_PART = 5,             // [bytes]: the next part of a saved game (answered only when refused);
                               // answer to LOAD_SAVE: [bytes], the parts of the saved game in order
    SAVE = 6,                  // [level, device] after the parts → [id]
    LIST_SAVES = 7,            // [] → [id, level, saved at, device] for each, newest first
    LOAD_SAVE = 8,             // [id] → the SAVE_PART answers, then [level]
    REPORT_LEVEL = 9,          // [level, won battles, seconds they took] → [best]
    LEADERBOARD = 10,          // [] → LEADERBOARD_PART answers with the rows, then [own rank or 0]
    REPORT_ACHIEVEMENTS = 11,  // [id, value]... → [id, value]... the account's, merged by the higher value
    LEADERBOARD_PART = 12,     // answer only: [rank, name, level] for each of some rows, in order
};

enum class ServiceStatus : uint16_t {
    OK = 0,
    DENIED = 1,         // no such account or code, or the wrong secret
    SIGN_IN_FIRST = 2,  // the call needs a signed-in connection
    TOO_LARGE = 3,      // a saved game above MAX_SAVE_BYTES
    TOO_MANY = 4,       // the account's write limit is reached: later
    IMPLAUSIBLE = 5,    // a report no honest game makes
    NOT_FOUND = 6,      // no saved game of that id for this account
    UNAVAILABLE = 7,    // the service's storage cannot be reached, or not in time (busy): later
    MALFORMED = 8,      // fields of the wrong number or form
    NOT_SERVED = 9,     // this lobby serves no game services
};

struct ServiceLimits {
    static constexpr size_t MAX_SAVE_BYTES = 64 * 1024;
    // One part and its length prefix fit in a message.
    static constexpr size_t SAVE_PART_BYTES = LobbyMessage::MAX_DATA_SIZE - 2;
    static constexpr int KEPT_SAVES = 3;
    static constexpr int LINK_CODE_SECONDS = 600;
    static constexpr int LEADERBOARD_TOP = 100;
    // Rows above and below the player's own when it is not among the top ones.
    static constexpr int LEADERBOARD_NEIGHBOURS = 2;
    static constexpr size_t MAX_DEVICE_LENGTH = 32;
    static constexpr size_t MAX_ACHIEVEMENT_ID_LENGTH = 32;
    static constexpr size_t MAX_ACHIEVEMENTS = 64;
};

// A message's fields: each a 16-bit little-endian length and that many bytes, nothing after the last.
class ServiceFields {
public:
    ServiceFields() = delete;

    static std::vector<uint8_t> encode(const std::vector<std::string>& fields);
    static std::optional<std::vector<std::string>> decode(const std::vector<uint8_t>& data);

    static LobbyMessage request(ServiceCall call, const std::vector<std::string>& fields);
    static LobbyMessage answer(ServiceCall call, ServiceStatus status,
                               const std::vector<std::string>& fields = {});

    // A decimal number from 0 to maximum, nothing else.
    static std::optional<long> number(const std::string& field, long maximum);
    // 1 to MAX_ACHIEVEMENT_ID_LENGTH of a-z, 0-9 and '_'.
    static bool isValidAchievementId(const std::string& id);
};

}  // namespace lobby
