#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "core/async/task.h"
#include "core/sync/sync_context.h"
#include "core/sync/sync_requests.h"

class QWebSocket;

// The wait before reconnection attempt n (0 first): 2 to the power of min(n, 5), at least 2,
// in reconnect units (seconds in the app): 2, 2, 4, 8, 16, 32, 32, ...
int realtimeReconnectDelayUnits(int attempt);

// The socket address for the server root: its "sync/socket" endpoint with the scheme "wss"
// for an https root, else "ws".
QUrl realtimeSocketUrl(const QString& baseUrl);

// One WebSocket per business whose online sync is on and which has a pairing code, on which
// the server announces changes to pull. The socket carries no data: "auth_ok" and
// "sync_available" only ask the engine for a pass, a quarter of a second later, so a burst
// of notices makes one request. Sockets that end or fail reconnect with a growing delay,
// reset by the next "auth_ok". Everything runs on the main thread.
class SyncRealtimeSockets : public QObject,
                            public std::enable_shared_from_this<SyncRealtimeSockets> {
public:
    // The server sends small JSON notices only: a frame or message larger than this is
    // refused, the socket closed (and reopened after the reconnect delay).
    static constexpr quint64 kMaxMessageBytes = 64 * 1024;

    struct Hooks {
        std::function<bool()> stopped;
        std::function<QString()> deviceId;
        std::function<void()> requestSync;
    };

    SyncRealtimeSockets(std::shared_ptr<const SyncContext> context, Hooks hooks);
    ~SyncRealtimeSockets() override;

    // Makes the set of connections follow the businesses; never awaited, never fails.
    void refresh();
    // Gives every connection up (the engine stopped).
    void disposeAll();

    int connectionCount() const { return int(connections_.size()); }

private:
    struct Connection {
        QString businessId;
        QString syncCode;
        QPointer<QWebSocket> socket;
        QTimer* reconnectTimer = nullptr;
        QTimer* pingTimer = nullptr;
        int attempts = 0;
        bool connecting = false;
        bool disposed = false;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    Task<void> refreshConnections();
    Task<void> followBusinesses();
    Task<void> connectRealtime(ConnectionPtr connection);
    Task<QString> requestToken(ConnectionPtr connection);
    void install(const ConnectionPtr& connection, QWebSocket* socket, const QString& token);
    void handleMessage(const ConnectionPtr& connection, const QString& message);
    void handleDisconnected(const ConnectionPtr& connection, QWebSocket* socket);
    void scheduleReconnect(const ConnectionPtr& connection);
    void requestRealtimeSync();
    void disposeConnection(const ConnectionPtr& connection);
    bool stopped() const { return hooks_.stopped && hooks_.stopped(); }
    bool isCurrent(const ConnectionPtr& connection) const;

    std::shared_ptr<const SyncContext> context_;
    SyncRequests requests_;
    Hooks hooks_;
    std::map<QString, ConnectionPtr> connections_;
    bool refreshInProgress_ = false;
    bool refreshAgain_ = false;
    QTimer* realtimeSyncTimer_ = nullptr;
};
