// LobbyOptions: the command line of pyravel-lobby.
#pragma once

#include <string>
#include <vector>

#include "lobby/LobbyServer.h"

namespace lobby {

struct LobbyOptions {
    std::string bindAddress = "0.0.0.0";
    int port = LobbyServer::DEFAULT_PORT;
    std::string redisUrl;  // empty: the state stays in this process
    // libpq's connection string or URI: the game services' accounts and saved games (they need Redis
    // too, for their counters); empty: no game services
    std::string databaseUrl;
    LobbyServerLimits limits;
    bool help = false;

    // False with a message for an unknown option or a bad value.
    static bool parse(const std::vector<std::string>& arguments, LobbyOptions& options, std::string& error);
    static std::string usage();
};

}  // namespace lobby
