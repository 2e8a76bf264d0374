// EnetForgery: ENet datagrams as a hostile sender on the network writes them, for tests.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace enetforgery {

// Header (peer id and flags, sent time), then the sum when there is one, then one command. A sum
// is ENet's CRC-32 over the datagram with the connect id in the sum's place (0 before a connection
// exists, so anyone can sum a connect).
template <typename Command>
std::vector<uint8_t> datagram(enet_uint16 peerField, const Command& command, std::optional<enet_uint32> key) {
    ENetProtocolHeader header{};
    header.peerID = ENET_HOST_TO_NET_16(peerField | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
    header.sentTime = ENET_HOST_TO_NET_16(1);
    const size_t sumSize = key ? sizeof(enet_uint32) : 0;
    std::vector<uint8_t> bytes(sizeof header + sumSize + sizeof command);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header + sumSize, &command, sizeof command);
    if (key) {
        std::memcpy(bytes.data() + sizeof header, &*key, sizeof *key);
        ENetBuffer buffer;
        buffer.data = bytes.data();
        buffer.dataLength = bytes.size();
        const enet_uint32 sum = enet_crc32(&buffer, 1);
        std::memcpy(bytes.data() + sizeof header, &sum, sizeof sum);
    }
    return bytes;
}

// The first datagram of a connection, from a sender that never completes it; summed or not.
inline std::vector<uint8_t> connect(enet_uint32 connectId, bool summed, enet_uint32 channels = 1) {
    ENetProtocolConnect connect{};
    connect.header.command = int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE};
    connect.header.channelID = 0xFF;
    connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    connect.incomingSessionID = 0xFF;
    connect.outgoingSessionID = 0xFF;
    connect.mtu = ENET_HOST_TO_NET_32(1400);
    connect.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    connect.channelCount = ENET_HOST_TO_NET_32(channels);
    connect.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    connect.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    connect.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    connect.connectID = connectId;
    return datagram(ENET_PROTOCOL_MAXIMUM_PEER_ID, connect,
                    summed ? std::optional<enet_uint32>(0) : std::nullopt);
}

// A disconnect that names a connection exactly as its real sender does (the receiver's id for it
// and the session), which a sender that sees or guesses those can write; key is its guess at the
// connect id mixed into the sum (nothing: no sum at all, as a host that sums nothing expects).
inline std::vector<uint8_t> disconnect(enet_uint16 peerId, enet_uint8 sessionId,
                                       std::optional<enet_uint32> key) {
    ENetProtocolDisconnect disconnect{};
    disconnect.header.command =
        int{ENET_PROTOCOL_COMMAND_DISCONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED};
    disconnect.header.channelID = 0xFF;
    const auto field = static_cast<enet_uint16>(
        peerId | ((sessionId << ENET_PROTOCOL_HEADER_SESSION_SHIFT) & ENET_PROTOCOL_HEADER_SESSION_MASK));
    return datagram(field, disconnect, key);
}

// Every forged disconnect a sender with the peer's address and port would try against this
// connection of a client: without a sum, and with 255 guesses at the connect id.
inline std::vector<std::vector<uint8_t>> disconnectsFor(const ENetPeer& clientPeer) {
    std::vector<std::vector<uint8_t>> forged{
        disconnect(clientPeer.outgoingPeerID, clientPeer.outgoingSessionID, {})};
    for (enet_uint32 guess = 0; guess < 255; ++guess)
        forged.push_back(disconnect(clientPeer.outgoingPeerID, clientPeer.outgoingSessionID, guess));
    return forged;
}

// Sends the bytes from this socket (a client's own, to forge its address and port).
inline bool send(ENetSocket socket, const ENetAddress& to, const std::vector<uint8_t>& bytes) {
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    return enet_socket_send(socket, &to, &buffer, 1) == static_cast<int>(bytes.size());
}

}  // namespace enetforgery
