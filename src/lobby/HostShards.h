// HostShards: the process's ENet peers spread over several hosts that share one UDP port.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace lobby {

// ENet walks every peer slot of a host on each service and each flush, used or not, so one host
// holding all of a process's players costs more per round the more players the process has,
// whatever they send. Here each host (a shard) has a share of the slots and a socket of its own,
// all bound to one port with SO_REUSEPORT, and the kernel keeps each client address on one of the
// sockets. A round services the hosts whose socket has something to read, and each host at least
// every SERVICE_INTERVAL (resends, pings and time-outs go on), and flushes only the hosts something
// was queued for. Limits meant for the process (handshakes, send budget, clients) are kept by
// their owners over all the hosts.
class HostShards {
public:
    static constexpr auto SERVICE_INTERVAL = std::chrono::milliseconds(10);

    HostShards() = default;
    ~HostShards() { close(); }
    HostShards(const HostShards&) = delete;
    HostShards& operator=(const HostShards&) = delete;

    // count hosts with peersPerHost slots each, bound to the address and port (0: a free one);
    // false when the port is taken or a host cannot be made.
    bool open(const std::string& bindAddress, int port, size_t count, size_t peersPerHost, size_t channels);
    // Destroys the hosts (their peers go without a word).
    void close();
    int port() const { return _port; }
    const std::vector<ENetHost*>& hosts() const { return _hosts; }

    // The hosts' sockets to wait on, one per host in the order of hosts(), appended.
    void addDescriptors(std::vector<pollfd>& descriptors) const;
    // Services the hosts whose socket is readable (descriptors as addDescriptors put them, from
    // the first) and those not serviced for SERVICE_INTERVAL, handing every event to handle, and
    // flushes what each host's events queued before it services the next.
    void service(const pollfd* descriptors, const std::function<void(ENetEvent&)>& handle);
    // Something was queued for the peer: its host is flushed with the round.
    void touched(const ENetPeer* peer);
    void flush();

private:
    using Clock = std::chrono::steady_clock;

    std::vector<ENetHost*> _hosts;
    std::vector<Clock::time_point> _servicedAt;
    std::vector<bool> _touched;
    int _port = 0;
};

}  // namespace lobby
