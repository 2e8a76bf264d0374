// LobbyOptions: the command line of pyravel-lobby.
#pragma once

#include <string>
#include <vector>

#include "lobby/LobbyServer.h"

namespace lobby {

struct LobbyOptions {
    std::string bindAddress = "0.0.0.0";
    int port = LobbyServer::DEFAULT_PORT;
    int webSocketPort = -1;  // the WebSocket gate's TCP port (0: a free one); -1: no gate
    std::string redisUrl;    // empty: the state stays in this process
    // libpq's connection string or URI: the game services' accounts and saved games (they need Redis
    // too, for their counters); empty: no game services
    std::string databaseUrl;
    // Where other processes send players to reach this one; empty host: the bind address, unless
    // that is every address (then none are sent here).
    std::string advertiseHost;
    int advertisePort = 0;           // 0: the port it listens on
    int advertiseWebSocketPort = 0;  // 0: the WebSocket port it listens on
    LobbyServerLimits limits;
    bool help = false;

    // False with a message for an unknown option or a bad value.
    static bool parse(const std::vector<std::string>& arguments, LobbyOptions& options, std::string& error);
    static std::string usage();
};

}  // namespace lobby
