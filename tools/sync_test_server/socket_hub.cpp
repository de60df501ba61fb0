/*
 * Tracks open realtime sockets and relays state signals to them. A socket enters through accept()
 * unauthenticated, becomes tied to a business and device when onText() redeems its token, and
 * leaves through drop() once it disconnects. The hub owns the sockets, and peers_ is the one
 * record of which are alive.
 */
#include "socket_hub.h"

#include <QWebSocket>
#include <vector>

#include "json.h"
#include "server_state.h"

namespace {

QString frame(const char* type) {
    Json message = Json::object();
    message["type"] = type;
    return QString::fromUtf8(json_io::dump(message));
}

}  // namespace

SocketHub::SocketHub(SyncServerState& state, QObject* parent) : QObject(parent), state_(state) {
    connect(&state_, &SyncServerState::changesAvailable, this, &SocketHub::onChangesAvailable);
    connect(&state_, &SyncServerState::businessRemoved, this, &SocketHub::onBusinessRemoved);
}

SocketHub::~SocketHub() {
    for (auto& [socket, peer] : peers_) {
        // Disconnecting first keeps abort() from triggering drop(), which would erase from peers_
        // during this loop.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

void SocketHub::accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    // Without a parent, no other QObject deletes the socket that the hub now owns.
    socket->setParent(nullptr);
    peers_[socket] = Peer{};
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& message) { onText(socket, message); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
}

int SocketHub::authenticatedCount(const QString& businessId) const {
    int count = 0;
    for (const auto& [socket, peer] : peers_) {
        if (peer.authenticated && peer.businessId == businessId) ++count;
    }
    return count;
}

// Only the first auth message counts; everything else a device sends is ignored.
void SocketHub::onText(QWebSocket* socket, const QString& message) {
    const auto it = peers_.find(socket);
    if (it == peers_.end() || it->second.authenticated) return;
    const Json parsed = json_io::parse(message.toUtf8());
    if (json_io::text(parsed, "type") != QStringLiteral("auth")) return;
    // Taking the token consumes it even if the business lookup then fails, so it cannot be tried
    // again.
    const auto grant = state_.takeSocketToken(json_io::text(parsed, "token").value_or(QString()));
    if (!grant || !state_.businessById(grant->businessId)) {
        Json refusal = Json::object();
        refusal["type"] = "auth_error";
        refusal["error"] = "invalid token";
        socket->sendTextMessage(QString::fromUtf8(json_io::dump(refusal)));
        // The refused peer stays in peers_, unauthenticated, until its disconnected signal
        // arrives.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("invalid token"));
        return;
    }
    it->second = Peer{grant->businessId, grant->deviceId, true};
    socket->sendTextMessage(frame("auth_ok"));
    emit authenticated(grant->businessId, grant->deviceId);
}

void SocketHub::onChangesAvailable(const QString& businessId, const QString& originDeviceId) {
    for (const auto& [socket, peer] : peers_) {
        if (!peer.authenticated || peer.businessId != businessId) continue;
        // An empty origin excludes nobody: a push without a device_id notifies every authenticated
        // socket of the business.
        if (!originDeviceId.isEmpty() && peer.deviceId == originDeviceId) continue;
        socket->sendTextMessage(frame("sync_available"));
    }
}

void SocketHub::sendToBusiness(const QString& businessId, const QString& text) {
    for (const auto& [socket, peer] : peers_) {
        if (peer.authenticated && peer.businessId == businessId) socket->sendTextMessage(text);
    }
}

void SocketHub::onBusinessRemoved(const QString& businessId) {
    // Sockets are collected first because close() may emit disconnected at once, and drop() would
    // then invalidate the iterator of a loop over peers_.
    std::vector<QWebSocket*> closing;
    for (const auto& [socket, peer] : peers_) {
        if (peer.businessId == businessId) closing.push_back(socket);
    }
    for (QWebSocket* socket : closing) socket->close();
}

void SocketHub::drop(QWebSocket* socket) {
    // A second call for the same socket finds no entry and stops, so deletion is scheduled once.
    if (peers_.erase(socket) == 0) return;
    // Deletion is deferred because this runs inside a signal handler of the socket itself.
    socket->deleteLater();
}
