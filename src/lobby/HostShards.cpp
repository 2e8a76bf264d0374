// HostShards: the process's ENet peers spread over several hosts that share one UDP port.
#include "lobby/HostShards.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace lobby {

namespace {

bool _bind(ENetSocket socket, const ENetAddress& address, bool shared) {
    const int on = 1;
    if (shared && setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) return false;
    return enet_socket_bind(socket, &address) == 0;
}

}  // namespace

bool HostShards::open(const std::string& bindAddress, int port, size_t count, size_t peersPerHost,
                      size_t channels) {
    if (!_hosts.empty() || count == 0) return false;
    ENetAddress address{};
    address.port = static_cast<enet_uint16>(port);
    if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) return false;
    // Taken first without sharing: a port someone holds is refused as it always was, and a free
    // one (port 0) is picked here; the shards then bind it together.
    const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (probe == ENET_SOCKET_NULL) return false;
    ENetAddress bound{};
    const bool free = _bind(probe, address, false) && enet_socket_get_address(probe, &bound) == 0;
    enet_socket_destroy(probe);
    if (!free) return false;
    address.port = bound.port;
    for (size_t i = 0; i < count; ++i) {
        ENetHost* host = enet_host_create(nullptr, peersPerHost, channels, 0, 0);
        if (!host || !_bind(host->socket, address, count > 1)) {
            if (host) enet_host_destroy(host);
            close();
            return false;
        }
        enet_socket_get_address(host->socket, &host->address);
        _hosts.push_back(host);
    }
    _servicedAt.assign(count, Clock::time_point{});
    _touched.assign(count, false);
    _port = address.port;
    return true;
}

void HostShards::close() {
    for (ENetHost* host : _hosts) enet_host_destroy(host);
    _hosts.clear();
}

void HostShards::addDescriptors(std::vector<pollfd>& descriptors) const {
    for (ENetHost* host : _hosts) descriptors.push_back({static_cast<int>(host->socket), POLLIN, 0});
}

void HostShards::service(const pollfd* descriptors, const std::function<void(ENetEvent&)>& handle) {
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < _hosts.size(); ++i) {
        if (!(descriptors[i].revents & (POLLIN | POLLERR)) && now - _servicedAt[i] < SERVICE_INTERVAL)
            continue;
        _servicedAt[i] = now;
        ENetEvent event;
        // One service call receives and sends for every peer of the host; check_events then only
        // hands out what it already received, so a busy round does not walk the peers once per packet.
        int result = enet_host_service(_hosts[i], &event, 0);
        while (result > 0) {
            handle(event);
            result = enet_host_check_events(_hosts[i], &event);
        }
        // What this host's players relayed goes out now, not after the other hosts' traffic.
        flush();
    }
}

void HostShards::touched(const ENetPeer* peer) {
    const auto found = std::find(_hosts.begin(), _hosts.end(), peer->host);
    if (found != _hosts.end()) _touched[static_cast<size_t>(found - _hosts.begin())] = true;
}

void HostShards::flush() {
    for (size_t i = 0; i < _hosts.size(); ++i) {
        if (!_touched[i]) continue;
        _touched[i] = false;
        enet_host_flush(_hosts[i]);
    }
}

}  // namespace lobby
