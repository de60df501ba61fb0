#pragma once

#include <cstdint>
#include <optional>

// What the operating system knows about an open TCP connection's outgoing bytes: how many of
// them the peer has not acknowledged yet (SIOCOUTQ on Linux, bytes in flight on Windows), and
// whether the connection was reset while our side is still open. None where the system
// cannot tell.
struct TcpDeliveryState {
    int64_t unacknowledgedBytes = 0;
    bool reset = false;
};

std::optional<TcpDeliveryState> tcpDeliveryState(intptr_t descriptor);

// A second descriptor of the same connection, so that it stays readable after the socket
// object closes its own; -1 where the system offers none (Windows). Release it with
// closeTcpDescriptorCopy.
intptr_t copyTcpDescriptor(intptr_t descriptor);
void closeTcpDescriptorCopy(intptr_t copy);

// Sends our FIN while the connection stays open for reading. False when the system refused.
bool shutdownTcpSending(intptr_t descriptor);

// How the peer has answered so far, after reading and discarding whatever it sent.
enum class TcpPeerClose { open, closed, reset };
TcpPeerClose readTcpPeerClose(intptr_t descriptor);
