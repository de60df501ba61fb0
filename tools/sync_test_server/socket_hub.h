#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QWebSocket;
class SyncServerState;

// The realtime sockets. A socket authenticates with {"type":"auth","token":<token>} using a
// token from sync_socket_token.php and is answered {"type":"auth_ok"}; from then on it gets
// {"type":"sync_available"} whenever another device of its business pushed changes.
class SocketHub : public QObject {
    Q_OBJECT

public:
    explicit SocketHub(SyncServerState& state, QObject* parent = nullptr);
    ~SocketHub() override;

    // Takes over a socket upgraded on the realtime path.
    void accept(std::unique_ptr<QWebSocket> socket);
    int authenticatedCount(const QString& businessId) const;
    int openCount() const { return static_cast<int>(peers_.size()); }
    // Sends the text as one message to every authenticated socket of the business (tests
    // send what a server should not).
    void sendToBusiness(const QString& businessId, const QString& text);

signals:
    // A socket was answered "auth_ok".
    void authenticated(const QString& businessId, const QString& deviceId);

private:
    struct Peer {
        QString businessId;
        QString deviceId;
        bool authenticated = false;
    };

    void onText(QWebSocket* socket, const QString& message);
    void onChangesAvailable(const QString& businessId, const QString& originDeviceId);
    void onBusinessRemoved(const QString& businessId);
    void drop(QWebSocket* socket);

    SyncServerState& state_;
    std::map<QWebSocket*, Peer> peers_;
};
