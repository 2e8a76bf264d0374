// ProcessEntry: one lobby process in the directory that the processes sharing Redis keep.
#include "lobby/ProcessEntry.h"

#include <sstream>

#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// The fields are separated by single spaces and read back by whitespace, so an empty host is
// written as "-"; left empty, it would shift each later field by one. For example "- 7000 3 50 0
// 12 0".
std::string ProcessEntry::serialize() const {
    return (host.empty() ? "-" : host) + ' ' + std::to_string(port) + ' ' + std::to_string(load) + ' ' +
           std::to_string(capacity) + ' ' + (draining ? '1' : '0') + ' ' +
           std::to_string(crossProcessMatches) + ' ' + std::to_string(webSocketPort);
}

std::optional<ProcessEntry> ProcessEntry::parse(const std::string& id, const std::string& text) {
    std::istringstream fields(text);
    ProcessEntry entry;
    entry.id = id;
    int draining = 0;
    // The first six fields must all be there and readable, or the whole line is refused.
    if (!(fields >> entry.host >> entry.port >> entry.load >> entry.capacity >> draining >>
          entry.crossProcessMatches))
        return std::nullopt;
    if (!(fields >> entry.webSocketPort)) entry.webSocketPort = 0;
    if (entry.host == "-") entry.host.clear();
    // An empty host passes here, but a non-empty one must be valid; both ports must lie in 0 to
    // 65535.
    if (!SecureToken::isValidId(id) || (!entry.host.empty() && !LobbyMessage::isValidHost(entry.host)) ||
        entry.port < 0 || entry.port > 65535 || entry.webSocketPort < 0 || entry.webSocketPort > 65535)
        return std::nullopt;
    entry.draining = draining != 0;
    return entry;
}

}  // namespace lobby
