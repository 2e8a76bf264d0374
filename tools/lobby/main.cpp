// pyravel-lobby: the match service for online two-player battles.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lobby/LobbyOptions.h"
#include "lobby/LobbyServer.h"
#include "lobby/MemoryMatchBoard.h"
#include "lobby/RedisMatchBoard.h"
#include "lobby/SecureToken.h"
#include "lobby/services/GameServices.h"

namespace {

// Turns the command line into a running match service: it picks a match board in memory or in
// Redis, adds the game services if a database is given, opens the ports and then stays in the
// server's run until that returns. The signal handlers share only these two flags with the rest.
// Exit code 2 stands for unusable arguments, 1 for a store or port that could not be opened.
std::atomic<bool> stopRequested{false};
std::atomic<bool> drainRequested{false};

// A handler may interrupt the program at any point, so it does no more than set an atomic flag;
// the work is left to the server's run.
void requestStop(int) {
    stopRequested = true;
}

void requestDrain(int) {
    drainRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
    lobby::LobbyOptions options;
    std::string error;
    if (!lobby::LobbyOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "pyravel-lobby: %s\n%s", error.c_str(), lobby::LobbyOptions::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(lobby::LobbyOptions::usage().c_str(), stdout);
        return 0;
    }
    // A write to a Redis that has just gone must fail as a call, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The board and the server get the same id, so both mean this process by it.
    const std::string process = lobby::SecureToken::id();
    std::unique_ptr<lobby::MatchBoard> board;
    // From here on the server sees only the MatchBoard interface. Without a Redis address the
    // matches live in this process alone.
    if (options.redisUrl.empty()) {
        board = std::make_unique<lobby::MemoryMatchBoard>(process);
    } else {
        const auto address = lobby::RedisMatchBoard::parseUrl(options.redisUrl);
        if (!address) {
            std::fprintf(stderr, "pyravel-lobby: not a Redis address: %s\n", options.redisUrl.c_str());
            return 2;
        }
        board = lobby::RedisMatchBoard::connect(*address, process, error);
        // Not a reason to stop: it is tried again, and meanwhile requests are refused as busy.
        if (!error.empty()) std::fprintf(stderr, "pyravel-lobby: %s; trying again\n", error.c_str());
    }
    lobby::LobbyServer server(*board, process, options.limits, !options.redisUrl.empty());
    std::unique_ptr<lobby::GameServices> services;
    if (!options.databaseUrl.empty()) {
        std::vector<std::unique_ptr<lobby::ServiceStore>> stores;
        while (stores.size() < lobby::GameServices::WORKERS) {
            auto store = lobby::ServiceStore::connect(
                options.databaseUrl, *lobby::RedisMatchBoard::parseUrl(options.redisUrl), error);
            // Unlike an unreachable Redis board, a service store that cannot be connected ends the
            // start, and a single failure among the WORKERS stores is enough.
            if (!store) {
                std::fprintf(stderr, "pyravel-lobby: %s\n", error.c_str());
                return 1;
            }
            stores.push_back(std::move(store));
        }
        services = std::make_unique<lobby::GameServices>(std::move(stores));
        // Set before any port is opened, so no request can arrive while the services are still
        // absent.
        server.setServices(services.get());
    }
    if (!server.open(options.bindAddress, options.port)) {
        std::fprintf(stderr, "pyravel-lobby: cannot listen on %s port %d\n", options.bindAddress.c_str(),
                     options.port);
        return 1;
    }
    // A negative port means that no WebSockets are wanted.
    if (options.webSocketPort >= 0 && !server.openWebSockets(options.bindAddress, options.webSocketPort)) {
        std::fprintf(stderr, "pyravel-lobby: cannot listen for WebSockets on %s port %d\n",
                     options.bindAddress.c_str(), options.webSocketPort);
        return 1;
    }
    if (!options.advertiseHost.empty()) {
        server.advertise(options.advertiseHost, options.advertisePort, options.advertiseWebSocketPort);
    } else if (options.bindAddress != "0.0.0.0") {
        server.advertise(options.bindAddress, 0, options.advertiseWebSocketPort);
    } else if (!options.redisUrl.empty()) {
        std::fprintf(stderr,
                     "pyravel-lobby: no --advertise: players are not sent here, and matches with them relay "
                     "across processes\n");
    }
    // Installed before the line that announces the port, so whoever waits for that line can send
    // SIGUSR1 without its default action ending the process.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGUSR1, requestDrain);
    if (server.webSocketPort() > 0) {
        std::printf("listening on %d websocket port %d\n", server.port(), server.webSocketPort());
    } else {
        std::printf("listening on %d\n", server.port());
    }
    // Output to a pipe is buffered, and run does not return for a long time; without the flush a
    // waiting reader would not see the port.
    std::fflush(stdout);
    server.run(stopRequested, drainRequested);
    return 0;
}
