#include "prompt_ack_tcp_server.h"

#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// Quick acknowledgement is not a lasting state on Linux: it is asked for again on each
// arrival, which also sends an acknowledgement that is being held back.
void acknowledgeNow(QTcpSocket* socket) {
#ifdef Q_OS_LINUX
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}

}  // namespace

void PromptAckTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    acknowledgeNow(socket);
    // Connected before the HTTP server's own reader, so it runs first on each arrival.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { acknowledgeNow(socket); });
    addPendingConnection(socket);
}
