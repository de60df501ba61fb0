#if defined(_WIN32)
// The TCP information query exists from Windows 10 version 1703; an older system refuses it at
// run time, and the send then goes by what the socket itself reports.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif
#include <mstcpip.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#if defined(__linux__)
#include <linux/sockios.h>
#endif
#endif

#include "core/printing/tcp_delivery_state.h"

std::optional<TcpDeliveryState> tcpDeliveryState(intptr_t descriptor) {
#if defined(__linux__)
    const int fd = int(descriptor);
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return std::nullopt;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    // Before we close, only a reset takes the connection to CLOSE; the peer's FIN leaves it
    // in CLOSE_WAIT.
    return TcpDeliveryState{queued, info.tcpi_state == TCP_CLOSE};
#elif defined(_WIN32)
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    if (::WSAIoctl(SOCKET(descriptor), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info,
                   &returned, nullptr, nullptr) != 0) {
        return std::nullopt;
    }
    return TcpDeliveryState{int64_t(info.BytesInFlight), info.State == TCPSTATE_CLOSED};
#else
    (void)descriptor;
    return std::nullopt;
#endif
}

intptr_t copyTcpDescriptor(intptr_t descriptor) {
#if defined(_WIN32)
    (void)descriptor;
    return -1;
#else
    return ::dup(int(descriptor));
#endif
}

void closeTcpDescriptorCopy(intptr_t copy) {
#if defined(_WIN32)
    (void)copy;
#else
    if (copy >= 0) ::close(int(copy));
#endif
}

bool shutdownTcpSending(intptr_t descriptor) {
#if defined(_WIN32)
    return ::shutdown(SOCKET(descriptor), SD_SEND) == 0;
#else
    return ::shutdown(int(descriptor), SHUT_WR) == 0;
#endif
}

TcpPeerClose readTcpPeerClose(intptr_t descriptor) {
#if defined(_WIN32)
    (void)descriptor;
    return TcpPeerClose::open;
#else
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(int(descriptor), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;  // a printer's status bytes: nobody asked for them
        if (n == 0) return TcpPeerClose::closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TcpPeerClose::open;
        return TcpPeerClose::reset;
    }
#endif
}
