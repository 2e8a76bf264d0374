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
//
// The services answer later, off the lobby's loop: reply and letGo stay good for the connection
// until ended() is called for it, and are called only from finish(), which the loop calls each round
// (and as soon as descriptor() is readable), or from handle() itself.
class ServiceHook {
public:
    using Reply = std::function<void(const LobbyMessage& answer)>;
    // Ends the connection as one that misuses the services.
    using LetGo = std::function<void()>;

    virtual ~ServiceHook() = default;
    // False when the client misuses the services and should be let go at once.
    virtual bool handle(uint64_t connection, const LobbyMessage& request, const Reply& reply,
                        const LetGo& letGo) = 0;
    virtual void ended(uint64_t connection) = 0;
    // Readable while answers wait to be sent.
    virtual int descriptor() const = 0;
    // Sends the answers that are ready.
    virtual void finish() = 0;
};

}  // namespace lobby
