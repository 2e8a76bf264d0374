// ServiceHook: where the lobby hands its clients' game-service requests to the services beside it.
#pragma once

#include <cstdint>
#include <functional>

#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// The lobby only passes SERVICE messages on, with a number for the connection they came on (unique
// for the life of the process), and tells when a connection ends; what the services do with them
// is theirs. A connection may use the services with or without a hello. Without a hook the lobby
// answers every request NOT_SERVED.
class ServiceHook {
public:
    using Reply = std::function<void(const LobbyMessage& answer)>;

    virtual ~ServiceHook() = default;
    // False when the client misuses the services and should be let go.
    virtual bool handle(uint64_t connection, const LobbyMessage& request, const Reply& reply) = 0;
    virtual void ended(uint64_t connection) = 0;
};

}  // namespace lobby
