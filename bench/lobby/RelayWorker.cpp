// RelayWorker: one thread of simulated players of the trivial relay, each on a UDP socket of its own.
#include "RelayWorker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "LoadWorker.h"

namespace {

constexpr auto GREET_INTERVAL = std::chrono::milliseconds(250);
// Arriving datagrams can wake the loop far more often than this; the limit keeps it from walking
// all players on every wake.
constexpr auto WALK_INTERVAL = std::chrono::milliseconds(1);
// A greeting is one byte; a package is LoadWorker::PACKAGE_SIZE.
constexpr uint8_t GREETING = 'g';

}  // namespace

RelayWorker::RelayWorker(int players, int relayPort, double packagesPerSecond)
    : _relayPort(relayPort), _packagesPerSecond(packagesPerSecond), _players(static_cast<size_t>(players)) {}

RelayWorker::~RelayWorker() {
    stop();
    for (const Player& player : _players) {
        if (player.socket >= 0) close(player.socket);
    }
    if (_poller >= 0) close(_poller);
}

// On failure the sockets opened so far stay in _players and the destructor closes them.
bool RelayWorker::start() {
    _poller = epoll_create1(0);
    if (_poller < 0) return false;
    sockaddr_in relay{};
    relay.sin_family = AF_INET;
    relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    relay.sin_port = htons(static_cast<uint16_t>(_relayPort));
    for (Player& player : _players) {
        player.socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        // Connecting a UDP socket fixes its peer, so plain send and recv suffice, and gives it the
        // local port by which the relay tells players apart.
        if (player.socket < 0 ||
            connect(player.socket, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) != 0)
            return false;
        epoll_event interest{};
        interest.events = EPOLLIN;
        // The poller keeps this pointer, so _players must not be resized once start() has run.
        interest.data.ptr = &player;
        if (epoll_ctl(_poller, EPOLL_CTL_ADD, player.socket, &interest) != 0) return false;
    }
    _thread = std::thread(&RelayWorker::_run, this);
    return true;
}

// Safe to repeat, as the destructor does after an explicit call: joinable() is false the second
// time. _stopping is never cleared, so a stopped worker can't run again.
void RelayWorker::stop() {
    _stopping = true;
    if (_thread.joinable()) _thread.join();
}

void RelayWorker::_receive(Player& player) {
    uint8_t datagram[2048];
    ssize_t size;
    // Drains the socket until recv reports nothing left, which relies on SOCK_NONBLOCK; a blocking
    // socket would hang the thread here.
    while ((size = recv(player.socket, datagram, sizeof datagram, 0)) > 0) {
        const Clock::time_point now = Clock::now();
        // The relay forwards only between paired addresses, so any datagram, even a greeting,
        // proves that this player has a partner.
        if (!player.matched) {
            player.matched = true;
            ++_matched;
        }
        if (static_cast<size_t>(size) != LoadWorker::PACKAGE_SIZE) continue;
        ++_arrived;
        if (!measuring) continue;
        int64_t sentAt = 0;
        std::memcpy(&sentAt, datagram, sizeof sentAt);
        // Sender and receiver share one process and one steady clock, so the stamp is comparable
        // even when the partner belongs to another worker.
        _relayMs.push_back(
            std::chrono::duration<double, std::milli>(now.time_since_epoch() - Clock::duration(sentAt))
                .count());
    }
}

void RelayWorker::_run() {
    std::mt19937 random(static_cast<unsigned>(_players.size()));
    // The rate must be above zero. At 20 packages per second the interval is 50 ms.
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _packagesPerSecond));
    std::vector<uint8_t> package(LoadWorker::PACKAGE_SIZE, 0x5A);
    std::vector<epoll_event> ready(256);
    bool relayStarted = false;
    Clock::time_point nextGreeting{}, nextWalk{};
    while (!_stopping) {
        // The 1 ms timeout keeps sending and the _stopping check going when nothing arrives.
        // Sockets beyond the 256 slots stay ready for the next call.
        const int count = epoll_wait(_poller, ready.data(), static_cast<int>(ready.size()), 1);
        for (int i = 0; i < count; ++i)
            _receive(*static_cast<Player*>(ready[static_cast<size_t>(i)].data.ptr));
        const Clock::time_point now = Clock::now();
        // Once a tick, as LoadWorker does.
        if (now < nextWalk) continue;
        nextWalk = now + WALK_INTERVAL;
        if (!relaying && !relayStarted && now >= nextGreeting) {
            // Until every player has heard its partner; the relay pairs on the first one it gets.
            nextGreeting = now + GREET_INTERVAL;
            // One greeting is not enough: the relay uses up the first from each address for
            // pairing and forwards only later ones.
            for (const Player& player : _players) send(player.socket, &GREETING, 1, 0);
        }
        if (relaying && !relayStarted) {
            relayStarted = true;
            for (Player& player : _players) {
                const double offset = std::uniform_real_distribution<double>(0, 1)(random);
                // Spreads the first sends over one interval, so the players don't all send in the
                // same tick.
                player.nextPackage = now + std::chrono::duration_cast<Clock::duration>(interval * offset);
            }
        }
        if (!relayStarted || !relaying) continue;
        for (Player& player : _players) {
            if (now < player.nextPackage) continue;
            const int64_t sentAt = Clock::now().time_since_epoch().count();
            std::memcpy(package.data(), &sentAt, sizeof sentAt);
            // The socket doesn't block, so a send can fail; only packages accepted whole are
            // counted, and a failed one is not retried.
            if (send(player.socket, package.data(), package.size(), 0) ==
                static_cast<ssize_t>(package.size()))
                ++_sent;
            player.nextPackage += interval;
            // After a stall the missed packages are skipped instead of sent in a burst: with a 50
            // ms interval, a package due at 1000 and handled at 1120 moves to 1050, which is past,
            // so the next is due at 1170.
            if (player.nextPackage < now) player.nextPackage = now + interval;
        }
    }
}
