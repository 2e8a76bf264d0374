// UdpImpairmentRelay: a loopback UDP relay between two game processes that makes the network bad on purpose.
//
// The listening game waits on --target PORT; the relay waits on a free port of its own (printed as
// the first line on standard output) and the connecting game is pointed there. Every datagram in
// either direction may be lost, delayed (uniformly in delay ± jitter), duplicated or held back so
// that a later one overtakes it, all drawn from --seed, so a failing run can be repeated. SIGUSR1
// cuts the line from then on (the peers hear nothing more from each other); SIGTERM or SIGINT end
// the relay, which then prints what it did as one JSON line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t _stopRequested = 0;
volatile std::sig_atomic_t _cutRequested = 0;

struct Settings {
    int targetPort = 0;
    unsigned seed = 1;
    double loss = 0.0;
    double duplicate = 0.0;
    double reorder = 0.0;
    double delayMs = 0.0;
    double jitterMs = 0.0;
    // How much longer a held-back datagram waits.
    double reorderHoldMs = 40.0;
};

struct Direction {
    long received = 0;
    long dropped = 0;
    long duplicated = 0;
    long reordered = 0;
    long sent = 0;
};

struct Pending {
    Clock::time_point due;
    uint64_t order = 0;
    bool toTarget = false;
    std::vector<uint8_t> bytes;
    bool operator>(const Pending& other) const {
        return due != other.due ? due > other.due : order > other.order;
    }
};

bool parseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const double value = std::strtod(argv[i + 1], nullptr);
        if (option == "--target") {
            settings.targetPort = static_cast<int>(value);
        } else if (option == "--seed") {
            settings.seed = static_cast<unsigned>(value);
        } else if (option == "--loss") {
            settings.loss = value;
        } else if (option == "--duplicate") {
            settings.duplicate = value;
        } else if (option == "--reorder") {
            settings.reorder = value;
        } else if (option == "--delay") {
            settings.delayMs = value;
        } else if (option == "--jitter") {
            settings.jitterMs = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && settings.targetPort > 0 && settings.targetPort < 65536;
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int openSocket(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in address = loopback(port);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
}

int localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void printDirection(const char* name, const Direction& d, bool last) {
    std::printf(
        "\"%s\":{\"received\":%ld,\"dropped\":%ld,\"duplicated\":%ld,\"reordered\":%ld,\"sent\":%ld}%s", name,
        d.received, d.dropped, d.duplicated, d.reordered, d.sent, last ? "" : ",");
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: %s --target PORT [--seed N] [--loss P] [--duplicate P] [--reorder P] "
                     "[--delay MS] [--jitter MS]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGTERM, [](int) { _stopRequested = 1; });
    std::signal(SIGINT, [](int) { _stopRequested = 1; });
    std::signal(SIGUSR1, [](int) { _cutRequested = 1; });

    // front: where the connecting game talks to; back: the relay's side towards the listening game.
    const int front = openSocket(0);
    const int back = openSocket(0);
    if (front < 0 || back < 0) {
        std::perror("udp relay: socket");
        return 1;
    }
    std::printf("%d\n", localPort(front));
    std::fflush(stdout);

    const sockaddr_in target = loopback(settings.targetPort);
    sockaddr_in client{};
    bool haveClient = false;
    std::mt19937 random(settings.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_real_distribution<double> jitter(-settings.jitterMs, settings.jitterMs);
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending;
    uint64_t order = 0;
    std::array<Direction, 2> directions{};  // 0: towards the target, 1: towards the client
    long cutDrops = 0;
    std::array<uint8_t, 65536> buffer{};

    const auto schedule = [&](bool toTarget, const uint8_t* data, size_t size) {
        Direction& direction = directions[toTarget ? 0 : 1];
        ++direction.received;
        if (_cutRequested) {
            ++cutDrops;
            return;
        }
        if (chance(random) < settings.loss) {
            ++direction.dropped;
            return;
        }
        const int copies = chance(random) < settings.duplicate ? 2 : 1;
        direction.duplicated += copies - 1;
        for (int copy = 0; copy < copies; ++copy) {
            double delay = std::max(0.0, settings.delayMs + jitter(random));
            if (chance(random) < settings.reorder) {
                delay += settings.reorderHoldMs;
                ++direction.reordered;
            }
            const auto due = Clock::now() + std::chrono::microseconds(static_cast<long>(delay * 1000.0));
            pending.push({due, order++, toTarget, std::vector<uint8_t>(data, data + size)});
        }
    };

    while (!_stopRequested) {
        int waitMs = 50;
        if (!pending.empty()) {
            const auto until =
                std::chrono::duration_cast<std::chrono::milliseconds>(pending.top().due - Clock::now());
            waitMs = static_cast<int>(std::clamp<long>(until.count(), 0, 50));
        }
        std::array<pollfd, 2> fds{{{front, POLLIN, 0}, {back, POLLIN, 0}}};
        poll(fds.data(), fds.size(), waitMs);
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size =
                recvfrom(front, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (size >= 0) {
                // The first sender is the connecting game; anything else knocking is ignored.
                if (!haveClient) {
                    client = from;
                    haveClient = true;
                }
                if (from.sin_port == client.sin_port && from.sin_addr.s_addr == client.sin_addr.s_addr)
                    schedule(true, buffer.data(), static_cast<size_t>(size));
            }
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t size = recv(back, buffer.data(), buffer.size(), 0);
            if (size >= 0 && haveClient) schedule(false, buffer.data(), static_cast<size_t>(size));
        }
        while (!pending.empty() && pending.top().due <= Clock::now()) {
            const Pending& next = pending.top();
            const int fd = next.toTarget ? back : front;
            const sockaddr_in& to = next.toTarget ? target : client;
            if (sendto(fd, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to) >= 0)
                ++directions[next.toTarget ? 0 : 1].sent;
            pending.pop();
        }
    }
    std::printf("{");
    printDirection("toListener", directions[0], false);
    printDirection("toConnector", directions[1], false);
    std::printf("\"droppedAfterCut\":%ld}\n", cutDrops);
    close(front);
    close(back);
    return 0;
}
