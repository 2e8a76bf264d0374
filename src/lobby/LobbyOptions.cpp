// LobbyOptions: the command line of pyravel-lobby.
#include "lobby/LobbyOptions.h"

#include <charconv>

#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

namespace {

// Reads the whole text as a decimal number within minimum and maximum. The end check refuses
// trailing characters: "5000x" parses as 5000 but stops at the x, so it fails. Empty text, a
// leading space and a plus sign fail too. A number outside the range is still written to value, so
// callers may use value only after true.
bool _integer(const std::string& text, long minimum, long maximum, long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= minimum && value <= maximum;
}

// The bounds no option changes, as the defaults hold them.
std::string _fixedBounds() {
    // Built from the defaults and not from parsed options, so the help text needs no command line.
    // The figures match a running server only as long as nothing sets these limits elsewhere.
    const LobbyServerLimits limits;
    // Integer division rounds down: 1536 bytes would read as 1 KiB. The seconds and minutes below
    // are cut the same way, so limits that are not whole multiples show too small.
    const auto kib = [](size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; };
    const auto& budget = limits.sendBudget;
    const auto& handshakes = limits.handshakes;
    return "Fixed bounds: a relayed message holds at most " + std::to_string(LobbyMessage::MAX_DATA_SIZE) +
           " bytes. A player whose unread\n"
           "messages stay above " +
           kib(budget.perPeerBytes) + " for " + std::to_string(budget.overForMs / 1000) + " s, or reach " +
           kib(2 * budget.perPeerBytes) +
           ", is let go (its partner's match\n"
           "ends); all unread messages together stay below " +
           kib(budget.totalBytes) + ". Connects not completed: " + std::to_string(handshakes.perSource) +
           " per source\n(address and port), " + std::to_string(handshakes.perAddress) + " per address and " +
           std::to_string(handshakes.total) + " in all, each let go after " +
           std::to_string(handshakes.deadlineMs / 1000) +
           " s. Every packet carries ENet's\n"
           "checksum. An address that sent " +
           std::to_string(MatchBoard::MAX_WRONG_CODES_PER_ADDRESS) + " wrong room codes within " +
           std::to_string(MatchBoard::WRONG_CODE_WINDOW_MS / 60000) +
           " minutes (on any process sharing Redis)\n"
           "may try no code until those minutes are over. WebSocket upgrades not completed count\n"
           "per address and in all alike, and their request's header holds at most " +
           kib(WebSocketGate::Limits().headerBytes) + ".\n";
}

}  // namespace

std::string LobbyOptions::usage() {
    return "Usage: pyravel-lobby [OPTION]...\n"
           "The match service for Pyravel's online two-player battles (ENet over UDP, and WebSocket\n"
           "for browsers).\n"
           "\n"
           "  --bind ADDRESS        IPv4 address to listen on (default 0.0.0.0)\n"
           "  --port N              UDP port (default " +
           std::to_string(LobbyServer::DEFAULT_PORT) +
           "; 0 picks a free one)\n"
           "  --websocket-port N    also serve browsers: WebSocket (plain ws://, any path) on TCP port N\n"
           "                        of the bind address (0 picks a free one); wss:// is a reverse\n"
           "                        proxy's to offer; without it, no WebSocket gate\n"
           "  --redis URL           share players, rooms and invitations with other processes through\n"
           "                        Redis (redis://HOST[:PORT][/DB]); without it the state stays here\n"
           "  --database URL        serve the game services (accounts, saved games, leaderboard,\n"
           "                        achievements): PostgreSQL at URL (postgresql://HOST:PORT/DB),\n"
           "                        with --redis for the counters\n"
           "  --advertise HOST:PORT the address other processes send players to, to reach this one\n"
           "                        (default: the bind address and port, unless it binds every address)\n"
           "  --advertise-websocket-port N\n"
           "                        the port other processes send browsers to (default: the\n"
           "                        --websocket-port it listens on; a reverse proxy's, when there is one)\n"
           "  --max-clients N       players served at once by this process (default " +
           std::to_string(LobbyServerLimits::MOST_CLIENTS) +
           ")\n"
           "  --idle-timeout S      let a silent player go after S seconds (default 600)\n"
           "  --hello-timeout S     let a client go that has not said hello after S seconds (default 5)\n"
           "  --rate N              messages per second a client may send on average (default 30)\n"
           "  --help                show this text\n"
           "\n" +
           _fixedBounds() +
           "\n"
           "Prints \"listening on PORT\" once it serves (\"listening on PORT websocket port N\" with the\n"
           "WebSocket gate). SIGUSR1 drains it: newcomers are sent to other processes, and it ends once\n"
           "its last player has gone. It never ends because Redis fails: while Redis is away it serves\n"
           "the matches it holds and refuses new requests as busy. A slow or stopped database delays\n"
           "only the game services' requests, which are answered \"unavailable\" in a few seconds.\n";
}

// Writes into options as it goes and does not reset them first: an option given twice keeps its
// last value, and after a failure those before the bad one are already stored. The caller should
// use options only when this returns true.
bool LobbyOptions::parse(const std::vector<std::string>& arguments, LobbyOptions& options,
                         std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // The only option without a value, so it is handled before the next argument is asked for.
        // Parsing goes on after it, and a later mistake still makes the call fail.
        if (option == "--help") {
            options.help = true;
            continue;
        }
        // Checked before the name is known, so a last argument gets one of these two messages even
        // if no such option exists: "--bogus" needs a value, "bogus" is unexpected.
        if (i + 1 >= arguments.size()) {
            error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unexpected argument " + option;
            return false;
        }
        // Moves i onto the value, and the loop's own step then moves past it. The value is taken
        // whatever it looks like: "--port -1" reaches the range check and is reported as a bad
        // value.
        const std::string& value = arguments[++i];
        long number = 0;
        if (option == "--bind") {
            options.bindAddress = value;
        } else if (option == "--redis") {
            options.redisUrl = value;
        } else if (option == "--database") {
            options.databaseUrl = value;
        } else if (option == "--port" && _integer(value, 0, 65535, number)) {
            options.port = static_cast<int>(number);
        } else if (option == "--websocket-port" && _integer(value, 0, 65535, number)) {
            // The range starts at 0, so the -1 that means no gate can't be typed; leaving the
            // option out is how to get it.
            options.webSocketPort = static_cast<int>(number);
        } else if (option == "--advertise-websocket-port" && _integer(value, 1, 65535, number)) {
            // The minimum is 1 because 0 in this field already stands for the port it listens on.
            options.advertiseWebSocketPort = static_cast<int>(number);
        } else if (option == "--advertise") {
            // Splits at the last colon, so "HOST:4000" gives HOST and 4000.
            const size_t colon = value.rfind(':');
            // The test for a missing colon has to come first: npos + 1 wraps to 0, and a bare
            // "4000" would otherwise be read as the port.
            if (colon == std::string::npos || !LobbyMessage::isValidHost(value.substr(0, colon)) ||
                !_integer(value.substr(colon + 1), 1, 65535, number)) {
                error = "bad value for --advertise (HOST:PORT): " + value;
                return false;
            }
            // Host and port are stored only after both have passed, so they change together or not
            // at all.
            options.advertiseHost = value.substr(0, colon);
            options.advertisePort = static_cast<int>(number);
        } else if (option == "--max-clients" &&
                   _integer(value, 1, static_cast<long>(LobbyServerLimits::MOST_CLIENTS), number)) {
            options.limits.maxClients = static_cast<size_t>(number);
        } else if (option == "--idle-timeout" && _integer(value, 1, 86400, number)) {
            // The upper bound also keeps the product within an int: 86400 s become 86,400,000 ms.
            // A bound above 2,147,483 s would overflow a 32-bit int.
            options.limits.idleTimeoutMs = static_cast<int>(number * 1000);
        } else if (option == "--hello-timeout" && _integer(value, 1, 600, number)) {
            options.limits.helloTimeoutMs = static_cast<int>(number * 1000);
        } else if (option == "--rate" && _integer(value, 1, 10000, number)) {
            options.limits.messagesPerSecond = static_cast<double>(number);
            // The burst follows the rate at two seconds' worth: --rate 50 lets a client send 100
            // messages at once before the average of 50 per second holds it back.
            options.limits.messageBurst = 2.0 * static_cast<double>(number);
        } else if (option == "--port" || option == "--websocket-port" ||
                   option == "--advertise-websocket-port" || option == "--max-clients" ||
                   option == "--idle-timeout" || option == "--hello-timeout" || option == "--rate") {
            // A numeric option whose value _integer refused falls through its own branch to this
            // one. A new numeric option must be named in this condition as well, or its bad values
            // are reported as an unknown option.
            error = "bad value for " + option + ": " + value;
            return false;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order. An empty --database
    // value counts as not given.
    if (!options.databaseUrl.empty() && options.redisUrl.empty()) {
        error = "--database needs --redis";
        return false;
    }
    return true;
}

}  // namespace lobby
