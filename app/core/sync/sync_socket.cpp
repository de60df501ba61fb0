/*
 * Turns server notices into requests for a sync pass. A refresh reads the businesses and brings
 * the connection map in line with them; each new entry fetches a token over HTTP, opens a socket
 * and sends the token as its first message. Socket signals then lead to one of two single-shot
 * timers: one asks the engine for a pass, the other tries the connection again. Coroutines hold a
 * shared reference to this object, so it must already be owned by a shared pointer when refresh()
 * is called.
 */
#include "core/sync/sync_socket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QWebSocket>
#include <algorithm>

#include "core/database/daos/business_dao.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json.h"

namespace {

// The trimmed, upper-case copy serves this test alone: a code of blanks counts as none, while the
// connection keeps the code exactly as the business stores it.
bool isWantedCode(const QString& code) {
    const QString normalized = code.trimmed().toUpper();
    return !normalized.isEmpty() && normalized != QLatin1String("000000");
}

// Opens the socket; the future finishes once it is open and fails when it could not be
// opened within the limit.
QFuture<void> openSocket(QWebSocket* socket, const QUrl& url, int timeoutMs) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // One attempt can raise several signals, such as an error followed by a disconnection. The
    // shared flag lets the first one finish the promise and turns the rest into no-ops, also after
    // the socket has opened.
    auto settled = std::make_shared<bool>(false);
    // As a child of the socket and the context of the connections below, the timer disappears
    // together with the socket, and the handlers with it.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    const auto settle = [promise, settled, timer](const QString& error) {
        if (*settled) return;
        *settled = true;
        timer->stop();
        if (!error.isEmpty()) promise->setException(std::make_exception_ptr(PlainException(error)));
        promise->finish();
    };
    QObject::connect(socket, &QWebSocket::connected, timer, [settle] { settle(QString()); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), timer,
                     [settle, socket](QAbstractSocket::SocketError) {
                         settle(QStringLiteral("WebSocketException: ") + socket->errorString());
                     });
    QObject::connect(socket, &QWebSocket::disconnected, timer, [settle] {
        settle(QStringLiteral("WebSocketException: connection closed while opening"));
    });
    QObject::connect(timer, &QTimer::timeout, timer, [settle, socket, timeoutMs] {
        // Settling comes before abort(), which can itself signal a disconnection; in the other
        // order the caller could be told of a closed connection instead of the time-out.
        settle(QStringLiteral("TimeoutException: socket not open after %1 ms").arg(timeoutMs));
        socket->abort();
    });
    timer->start(timeoutMs);
    socket->open(url);
    return promise->future();
}

// Accepts null, so callers need not know whether a socket was made. Deletion is deferred because
// this also runs inside the socket's own signal handlers, where an immediate delete would destroy
// the sender.
void closeAndRelease(QWebSocket* socket) {
    if (!socket) return;
    socket->close();
    socket->deleteLater();
}

}  // namespace

// The clamp keeps the shift within 0 to 5: attempt 0 gives 1, raised to 2; attempt 3 gives 8;
// attempt 9 counts as 5 and gives 32.
int realtimeReconnectDelayUnits(int attempt) { return std::max(2, 1 << std::clamp(attempt, 0, 5)); }

QUrl realtimeSocketUrl(const QString& baseUrl) {
    QUrl url(buildSyncEndpoint(baseUrl, QStringLiteral("sync/socket")));
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                         : QStringLiteral("ws"));
    return url;
}

SyncRealtimeSockets::SyncRealtimeSockets(std::shared_ptr<const SyncContext> context, Hooks hooks)
    : context_(context), requests_(context), hooks_(std::move(hooks)) {}

SyncRealtimeSockets::~SyncRealtimeSockets() { disposeAll(); }

void SyncRealtimeSockets::refresh() { refreshConnections(); }

void SyncRealtimeSockets::disposeAll() {
    // The map is emptied before the teardown, so anything that runs during it finds none of these
    // connections current.
    auto connections = std::move(connections_);
    connections_.clear();
    for (auto& [id, connection] : connections) disposeConnection(connection);
    // Deleting the timer also drops a pass request that was still waiting out its delay.
    if (realtimeSyncTimer_) {
        delete realtimeSyncTimer_;
        realtimeSyncTimer_ = nullptr;
    }
}

// Compares the object, not just the business id: after a code change the same business has a new
// Connection, and work still running for the old one must not pass for it.
bool SyncRealtimeSockets::isCurrent(const ConnectionPtr& connection) const {
    const auto it = connections_.find(connection->businessId);
    return it != connections_.end() && it->second == connection;
}

Task<void> SyncRealtimeSockets::refreshConnections() {
    if (stopped()) co_return;
    // A refresh under way read the businesses before this change: it runs once more after.
    if (refreshInProgress_) {
        refreshAgain_ = true;
        co_return;
    }
    // refresh() does not keep the task, so the coroutine holds its own reference; without it the
    // object could be destroyed while the database read is pending.
    auto self = shared_from_this();
    refreshInProgress_ = true;
    do {
        refreshAgain_ = false;
        co_await followBusinesses();
    } while (refreshAgain_ && !stopped());
    refreshInProgress_ = false;
}

Task<void> SyncRealtimeSockets::followBusinesses() {
    try {
        const std::vector<BusinessesData> businesses =
            co_await awaitFuture(context_->db->businessDao().all());
        if (stopped()) co_return;
        std::map<QString, QString> wanted;
        // The map sorts by id; this list keeps the order in which the database returned the
        // businesses, and connections are started in that order.
        std::vector<QString> order;
        for (const BusinessesData& business : businesses) {
            if (!business.syncEnabled() || !isWantedCode(business.syncCode())) continue;
            wanted[business.id()] = business.syncCode();
            order.push_back(business.id());
        }
        for (auto it = connections_.begin(); it != connections_.end();) {
            const auto want = wanted.find(it->first);
            // A changed code is treated like a removed business: the old connection goes here, and
            // the loop below makes a new one with the new code and a fresh attempt count.
            if (want == wanted.end() || want->second != it->second->syncCode) {
                // This copy keeps the connection alive past the erase, which releases the map's
                // reference.
                ConnectionPtr gone = it->second;
                it = connections_.erase(it);
                disposeConnection(gone);
            } else {
                ++it;
            }
        }
        if (!stopped()) {
            for (const QString& id : order) {
                // An existing entry is left alone even if it has no socket yet, so a refresh does
                // not cut short a reconnect delay.
                if (connections_.count(id)) continue;
                auto connection = std::make_shared<Connection>();
                connection->businessId = id;
                connection->syncCode = wanted[id];
                connections_[id] = connection;
                // Not awaited, so a slow answer for one business does not hold up the others.
                connectRealtime(connection);
            }
        }
    } catch (const std::exception& e) {
        if (!stopped())
            context_->log(QStringLiteral("Realtime connection refresh deferred: ") +
                          errorDisplayText(e));
    }
}

Task<QString> SyncRealtimeSockets::requestToken(ConnectionPtr connection) {
    SyncJson body = SyncJson::object();
    body["sync_code"] = syncJsonText(connection->syncCode);
    body["device_id"] = syncJsonText(hooks_.deviceId ? hooks_.deviceId() : QString());
    body["app_type"] = syncJsonText(context_->options.appType);
    SyncHttpRequest request = SyncHttpRequest::postJson(
        QUrl(buildSyncEndpoint(context_->options.baseUrl, QStringLiteral("sync_socket_token.php"))),
        syncJsonBytes(body), connection->syncCode);
    const SyncHttpResponse response = co_await requests_.send(std::move(request));
    const QString text = response.text();
    if (!response.isSuccess()) {
        throw PlainException(QStringLiteral("socket token HTTP %1").arg(response.status));
    }
    const auto answer = response.jsonObject();
    // A body that is not a JSON object yields a null value here and so ends in the same error as a
    // missing, empty or non-text token. connectRealtime turns these exceptions into a delayed
    // retry.
    const QJsonValue token = answer ? answer->value(QStringLiteral("token")) : QJsonValue();
    if (!token.isString() || token.toString().isEmpty()) {
        throw PlainException(QStringLiteral("Socket token missing"));
    }
    co_return token.toString();
}

// The connection is taken by value, so it survives removal from the map while this coroutine
// waits. The connecting flag covers the time before connection->socket is set, when a second call
// would otherwise open another socket.
Task<void> SyncRealtimeSockets::connectRealtime(ConnectionPtr connection) {
    if (stopped() || connection->disposed || connection->connecting || connection->socket) {
        co_return;
    }
    auto self = shared_from_this();
    connection->connecting = true;
    QWebSocket* socket = nullptr;
    try {
        const QString token = co_await requestToken(connection);
        socket = new QWebSocket();
        // Set before opening, so the limits hold from the first frame.
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        co_await awaitFuture(openSocket(socket, realtimeSocketUrl(context_->options.baseUrl),
                                        context_->options.intervals.realtimeConnectTimeoutMs));
        // While the token and the opening were awaited, the engine may have stopped or a refresh
        // may have replaced this connection; the open socket is then closed instead of installed.
        if (stopped() || connection->disposed || !isCurrent(connection)) {
            closeAndRelease(socket);
        } else {
            install(connection, socket, token);
        }
        socket = nullptr;
    } catch (const std::exception& e) {
        // Null when the token request already failed, otherwise the socket that did not open.
        closeAndRelease(socket);
        // A late failure of a stopped engine is nobody's business any more.
        if (stopped()) {
            connection->connecting = false;
            co_return;
        }
        context_->log(QStringLiteral("Realtime connection deferred for %1: %2")
                          .arg(connection->businessId, errorDisplayText(e)));
        connection->connecting = false;
        scheduleReconnect(connection);
    }
    connection->connecting = false;
}

void SyncRealtimeSockets::install(const ConnectionPtr& connection, QWebSocket* socket,
                                  const QString& token) {
    // From here the socket belongs to this object, and the ping timer belongs to the socket. That
    // is why the other methods only clear the pingTimer pointer and never delete it.
    socket->setParent(this);
    connection->socket = socket;
    connection->pingTimer = new QTimer(socket);
    connection->pingTimer->setInterval(context_->options.intervals.realtimePingMs);
    connect(connection->pingTimer, &QTimer::timeout, socket, [socket] { socket->ping(); });
    connection->pingTimer->start();
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, connection](const QString& message) { handleMessage(connection, message); });
    connect(socket, &QWebSocket::disconnected, this,
            [this, connection, socket] { handleDisconnected(connection, socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, connection, socket](QAbstractSocket::SocketError) {
                handleDisconnected(connection, socket);
            });
    // Sent after the handlers are connected, so they are in place for the answer.
    QJsonObject auth;
    auth.insert(QStringLiteral("type"), QStringLiteral("auth"));
    auth.insert(QStringLiteral("token"), token);
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(auth).toJson(QJsonDocument::Compact)));
}

void SyncRealtimeSockets::handleMessage(const ConnectionPtr& connection, const QString& message) {
    const std::optional<QJsonObject> parsed = parseSyncJsonObject(message);
    if (!parsed) return;
    const QJsonValue type = parsed->value(QStringLiteral("type"));
    if (type == QLatin1String("auth_ok")) {
        // The count is reset here and not when the socket opens: a server that accepts connections
        // but never confirms the token still meets growing delays.
        connection->attempts = 0;
        // Asking for a pass on each confirmation also fetches changes made while no socket was
        // open.
        requestRealtimeSync();
    } else if (type == QLatin1String("sync_available")) {
        requestRealtimeSync();
    }
}

void SyncRealtimeSockets::handleDisconnected(const ConnectionPtr& connection, QWebSocket* socket) {
    // The end and the error of one socket are one disconnection.
    if (connection->socket != socket) return;
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        context_->log(QStringLiteral("Realtime message larger than %1 bytes refused for %2; "
                                     "reconnecting")
                          .arg(kMaxMessageBytes)
                          .arg(connection->businessId));
    }
    // Cleared before the close, so a further signal from this socket fails the comparison above
    // and cannot schedule a second reconnection.
    connection->socket = nullptr;
    connection->pingTimer = nullptr;
    closeAndRelease(socket);
    scheduleReconnect(connection);
}

void SyncRealtimeSockets::scheduleReconnect(const ConnectionPtr& connection) {
    // A timer that is already set means an attempt is pending; a second one would double the
    // reconnections.
    if (stopped() || connection->disposed || connection->reconnectTimer || !isCurrent(connection)) {
        return;
    }
    // The delay uses the count before it is raised: with a unit of 1000 ms the first failure waits
    // 2000 ms, and the fourth, with a count of 3, waits 8000 ms.
    const int units = realtimeReconnectDelayUnits(connection->attempts);
    ++connection->attempts;
    connection->reconnectTimer = new QTimer(this);
    connection->reconnectTimer->setSingleShot(true);
    connect(connection->reconnectTimer, &QTimer::timeout, this, [this, connection] {
        connection->reconnectTimer->deleteLater();
        // Must be cleared before connecting, because scheduleReconnect refuses to act while a
        // timer is set and a failed attempt would then never be retried.
        connection->reconnectTimer = nullptr;
        connectRealtime(connection);
    });
    connection->reconnectTimer->start(units * context_->options.intervals.realtimeReconnectUnitMs);
}

void SyncRealtimeSockets::requestRealtimeSync() {
    // Later notices do not restart the timer: with a delay of 250 ms, notices at 0, 100 and 200 ms
    // give one request at 250 ms, so a steady stream cannot postpone it.
    if (stopped() || realtimeSyncTimer_) return;
    realtimeSyncTimer_ = new QTimer(this);
    realtimeSyncTimer_->setSingleShot(true);
    connect(realtimeSyncTimer_, &QTimer::timeout, this, [this] {
        realtimeSyncTimer_->deleteLater();
        realtimeSyncTimer_ = nullptr;
        if (hooks_.requestSync) hooks_.requestSync();
    });
    realtimeSyncTimer_->start(context_->options.intervals.realtimeSyncDelayMs);
}

void SyncRealtimeSockets::disposeConnection(const ConnectionPtr& connection) {
    // Tells a connectRealtime still waiting for its socket to close it once open, since that
    // socket is not yet stored in the connection.
    connection->disposed = true;
    if (connection->reconnectTimer) {
        delete connection->reconnectTimer;
        connection->reconnectTimer = nullptr;
    }
    connection->pingTimer = nullptr;
    QWebSocket* socket = connection->socket;
    // Cleared before closing, so the resulting disconnection is not taken for a lost connection.
    connection->socket = nullptr;
    closeAndRelease(socket);
}
