// trivial_relay: the reference lobby_load measures the lobby against: one UDP socket that sends each
// datagram from a player to its partner's address, and nothing else.
//
// No protocol, no reliability: the first datagram from an address it does not know pairs that
// address with the one waiting (or makes it wait); from then on whatever either sends goes to the
// other. Prints "listening on PORT" once bound to 127.0.0.1 and serves until it is ended.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace {

// As much room as the lobby gives its socket, so neither drops a burst the other keeps.
constexpr int SOCKET_BUFFER_BYTES = 4 << 20;

uint64_t keyOf(const sockaddr_in& address) {
    return (uint64_t{address.sin_addr.s_addr} << 16) | address.sin_port;
}

}  // namespace

int main() {
    const int relay = socket(AF_INET, SOCK_DGRAM, 0);
    if (relay < 0) return 1;
    setsockopt(relay, SOL_SOCKET, SO_RCVBUF, &SOCKET_BUFFER_BYTES, sizeof SOCKET_BUFFER_BYTES);
    setsockopt(relay, SOL_SOCKET, SO_SNDBUF, &SOCKET_BUFFER_BYTES, sizeof SOCKET_BUFFER_BYTES);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(relay, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) return 1;
    socklen_t length = sizeof bound;
    getsockname(relay, reinterpret_cast<sockaddr*>(&bound), &length);
    std::printf("listening on %d\n", ntohs(bound.sin_port));
    std::fflush(stdout);

    std::unordered_map<uint64_t, sockaddr_in> partners;
    std::optional<sockaddr_in> waiting;
    uint8_t datagram[2048];
    while (true) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size =
            recvfrom(relay, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) continue;
        const auto partner = partners.find(keyOf(from));
        if (partner != partners.end()) {
            sendto(relay, datagram, static_cast<size_t>(size), 0,
                   reinterpret_cast<const sockaddr*>(&partner->second), sizeof partner->second);
        } else if (!waiting) {
            waiting = from;
        } else if (keyOf(*waiting) != keyOf(from)) {
            partners[keyOf(from)] = *waiting;
            partners[keyOf(*waiting)] = from;
            waiting.reset();
        }
    }
}
