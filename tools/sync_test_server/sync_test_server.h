#pragma once

#include <QAbstractHttpServer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <vector>

#include "fault_injection.h"
#include "http_exchange.h"
#include "server_state.h"
#include "socket_hub.h"

class QHttpServerResponder;
class QTcpSocket;

// A loopback stand-in for the cloud sync server. Every script answers under any path
// prefix ("/api/sync_push.php" and "/sync_push.php" alike), and the realtime socket is
// upgraded on the same port under ".../sync/socket".
//
//   SyncTestServer server;
//   const quint16 port = server.listenOnLoopback();            // 0 lets the system choose
//   const QUrl base = server.baseUrl();                          // http://127.0.0.1:<port>/api
//   server.faults().set("sync_pull.php", {.status = 503});
//   server.state().businessById(id)->dropHistoryThrough(10);    // pulls from before 10 reset
class SyncTestServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit SyncTestServer(QObject* parent = nullptr);
    ~SyncTestServer() override;

    // Listens on 127.0.0.1 only; returns the port, 0 when it could not listen.
    quint16 listenOnLoopback(quint16 port = 0);
    quint16 port() const { return port_; }
    // The base URL a device would be given, e.g. http://127.0.0.1:<port>/api.
    QUrl baseUrl(const QString& prefix = QStringLiteral("/api")) const;

    // Body bytes of answers sent from a file (a generated shop's snapshot) handed to their
    // connections so far; read from any thread.
    qint64 streamedBytes() const { return streamedBytes_.load(); }

    SyncServerState& state() { return state_; }
    FaultInjection& faults() { return faults_; }
    SocketHub& sockets() { return sockets_; }
    // Requests whose delayed or held script or answer has not gone out yet.
    int heldBack() const { return heldBack_; }
    // Lets the held requests go, in the order they arrived; returns how many there were.
    int releaseHeld();

signals:
    // One line per answered (or dropped, status 0) request, for the program's log. Carries
    // the method, the path and the status only: never headers, query or body.
    void requestFinished(const QByteArray& method, const QString& path, int status);
    // Each request answered with a body held in memory, with that answer, for a program
    // that records the exchanges in its own process (a benchmark replays them).
    void answered(const HttpRequest& request, const HttpReply& reply);
    // A request of the script was held, to wait until releaseHeld.
    void requestHeld(const QString& script);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void onNewWebSocket();
    void send(QHttpServerResponder& responder, QTcpSocket* socket, const HttpRequest& request,
              const HttpReply& reply);
    void trickle(QTcpSocket* socket, const HttpRequest& request, const HttpReply& reply,
                 int intervalMs);

    SyncServerState state_;
    FaultInjection faults_;
    SocketHub sockets_;
    int heldBack_ = 0;
    // What each held request does when it is let go.
    std::vector<std::function<void()>> held_;
    quint16 port_ = 0;
    std::atomic<qint64> streamedBytes_{0};
};
