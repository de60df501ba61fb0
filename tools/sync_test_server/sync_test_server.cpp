#include "sync_test_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <memory>

#include "prompt_ack_tcp_server.h"
#include "script_routes.h"

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "UNKNOWN";
    }
}

HttpRequest toHttpRequest(const QHttpServerRequest& request) {
    HttpRequest out;
    out.method = methodName(request.method());
    out.path = request.url().path();
    out.query = request.query();
    out.headers = request.headers();
    out.body = request.body();
    return out;
}

HttpReply forcedReply(const ScriptFault& fault) {
    const int status = fault.status.value_or(200);
    if (fault.body) {
        HttpReply reply;
        reply.status = status;
        reply.body = *fault.body;
        reply.headers = fault.headers;
        return reply;
    }
    return HttpReply::error(status, QStringLiteral("injected fault"));
}

// The status line and headers of an answer whose body of `bodySize` bytes follows.
QByteArray rawHead(const HttpReply& reply, qint64 bodySize) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) +
                     " OK\r\nContent-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    return out + "Content-Length: " + QByteArray::number(bodySize) + "\r\n\r\n";
}

// The answer once more, as raw bytes behind the first: what a duplicated answer looks like
// on the wire.
QByteArray rawResponse(const HttpReply& reply) {
    return rawHead(reply, reply.body.size()) + reply.body;
}

// Sends a file piece by piece, the next piece when the socket has room. The responder's own
// file transfer keeps writing to a socket the client has hung up on after the socket is gone;
// here the file is the socket's child, and the sending ends with either.
void streamFile(QTcpSocket* socket, const HttpReply& reply, std::unique_ptr<QFile> file,
                std::atomic<qint64>* streamed) {
    constexpr qint64 kPiece = 64 * 1024;
    QFile* source = file.release();
    source->setParent(socket);
    socket->write(rawHead(reply, source->size()));
    const auto pump = [socket, source, streamed] {
        while (socket->bytesToWrite() < 4 * kPiece && !source->atEnd()) {
            const QByteArray piece = source->read(kPiece);
            if (piece.isEmpty()) break;
            socket->write(piece);
            *streamed += piece.size();
        }
        if (source->atEnd()) source->deleteLater();
    };
    QObject::connect(socket, &QIODevice::bytesWritten, source, pump);
    pump();
}

// Closing on the next turn of the event loop lets the server finish with the request it is
// reading before the socket goes away under it.
void dropLater(QTcpSocket* socket) {
    QTimer::singleShot(0, socket, [socket] { socket->disconnectFromHost(); });
}

}  // namespace

SyncTestServer::SyncTestServer(QObject* parent) : QAbstractHttpServer(parent), sockets_(state_) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            &SyncTestServer::onNewWebSocket);
}

SyncTestServer::~SyncTestServer() = default;

quint16 SyncTestServer::listenOnLoopback(quint16 port) {
    auto* tcp = new PromptAckTcpServer(this);
    if (!tcp->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        delete tcp;
        return 0;
    }
    bind(tcp);
    port_ = tcp->serverPort();
    return port_;
}

QUrl SyncTestServer::baseUrl(const QString& prefix) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(prefix);
    return url;
}

bool SyncTestServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The base class upgrades such a request itself once this returns (and offers it in
    // onNewWebSocket); an answer written here would reach the client before the handshake.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const HttpRequest exchange = toHttpRequest(request);
    const ScriptRoute* route = routeForPath(exchange.path);
    if (!route) {
        send(*responder, socket, exchange, HttpReply::error(404, QStringLiteral("unknown script")));
        return true;
    }
    const std::optional<ScriptFault> fault = faults_.takeFor(QString::fromLatin1(route->script));
    if (exchange.method != route->method) {
        send(*responder, socket, exchange,
             HttpReply::error(405, QStringLiteral("method not allowed")));
        return true;
    }
    const QPointer<QTcpSocket> guarded(socket);
    const QString script = QString::fromLatin1(route->script);
    const ScriptFault::Drop drop = fault ? fault->drop : ScriptFault::Drop::none;
    const bool duplicate = fault && fault->duplicate;
    auto produce = [this, route, exchange, fault, script, duplicate] {
        if (duplicate) (void)route->handler(state_, exchange);
        HttpReply reply =
            fault && fault->forcesReply() ? forcedReply(*fault) : route->handler(state_, exchange);
        faults_.mutateReply(script, exchange, reply);
        return reply;
    };
    auto deliver = [this, exchange, responder, guarded, drop, duplicate,
                    fault](const HttpReply& reply) {
        if (!guarded) return;
        if (drop == ScriptFault::Drop::afterHandling) {
            emit requestFinished(exchange.method, exchange.path, 0);
            dropLater(guarded);
            return;
        }
        if (fault && fault->trickleMs > 0) {
            trickle(guarded, exchange, reply, fault->trickleMs);
            return;
        }
        send(*responder, guarded, exchange, reply);
        if (duplicate) guarded->write(rawResponse(reply));
    };
    auto answer = [this, exchange, guarded, drop, produce, deliver] {
        if (drop == ScriptFault::Drop::beforeHandling) {
            if (!guarded) return;
            emit requestFinished(exchange.method, exchange.path, 0);
            dropLater(guarded);
            return;
        }
        // A slow server finishes the script also when the device has hung up meanwhile.
        deliver(produce());
    };
    if (fault && fault->hold) {
        ++heldBack_;
        if (fault->delayAnswerOnly && drop != ScriptFault::Drop::beforeHandling) {
            held_.push_back([deliver, reply = produce()] { deliver(reply); });
        } else {
            held_.push_back(answer);
        }
        emit requestHeld(script);
    } else if (fault && fault->delayMs > 0) {
        // Counted until its time has come, also when the device hung up meanwhile (deliver
        // then sends nothing), so that a wait for the server to hold nothing back ends.
        ++heldBack_;
        if (fault->delayAnswerOnly && drop != ScriptFault::Drop::beforeHandling) {
            QTimer::singleShot(fault->delayMs, this, [this, deliver, reply = produce()] {
                --heldBack_;
                deliver(reply);
            });
        } else {
            QTimer::singleShot(fault->delayMs, this, [this, answer] {
                --heldBack_;
                answer();
            });
        }
    } else {
        answer();
    }
    return true;
}

int SyncTestServer::releaseHeld() {
    // Taken first: a request let go may be followed by one held anew.
    std::vector<std::function<void()>> waiting;
    waiting.swap(held_);
    for (const std::function<void()>& letGo : waiting) {
        --heldBack_;
        letGo();
    }
    return int(waiting.size());
}

void SyncTestServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    send(responder, socket, toHttpRequest(request),
         HttpReply::error(404, QStringLiteral("unknown script")));
}

void SyncTestServer::send(QHttpServerResponder& responder, QTcpSocket* socket,
                          const HttpRequest& request, const HttpReply& reply) {
    if (reply.bodyFile) {
        // The temporary file may go meanwhile: the handle opened here keeps its bytes.
        auto file = std::make_unique<QFile>(reply.bodyFile->fileName());
        if (file->open(QIODevice::ReadOnly)) {
            streamFile(socket, reply, std::move(file), &streamedBytes_);
            emit requestFinished(request.method, request.path, reply.status);
            return;
        }
    }
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
    emit requestFinished(request.method, request.path, reply.status);
    emit answered(request, reply);
}

void SyncTestServer::trickle(QTcpSocket* socket, const HttpRequest& request, const HttpReply& reply,
                             int intervalMs) {
    QByteArray body = reply.body;
    if (reply.bodyFile) {
        QFile file(reply.bodyFile->fileName());
        if (file.open(QIODevice::ReadOnly)) body = file.readAll();
    }
    socket->write(rawHead(reply, body.size()));
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) {
            timer->deleteLater();
            return;
        }
        socket->write(body.mid(*sent, 1));
        ++*sent;
    });
    timer->start(intervalMs);
    emit requestFinished(request.method, request.path, reply.status);
}

// Sockets are closed on the next turn of the event loop: the base class still reads from a
// socket it has just handed over.
void SyncTestServer::onNewWebSocket() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket) continue;
        const QString path = socket->requestUrl().path();
        if (!isSocketPath(path)) {
            QWebSocket* refused = socket.release();
            connect(refused, &QWebSocket::disconnected, refused, &QObject::deleteLater);
            QTimer::singleShot(0, refused, [refused] {
                refused->close(QWebSocketProtocol::CloseCodePolicyViolated,
                               QStringLiteral("unknown path"));
            });
            emit requestFinished("GET", path, 404);
            continue;
        }
        const auto fault = faults_.takeFor(QString::fromLatin1(kSocketScript));
        if (fault && fault->drop != ScriptFault::Drop::none) {
            QWebSocket* dropped = socket.release();
            QTimer::singleShot(0, dropped, [dropped] {
                dropped->abort();
                dropped->deleteLater();
            });
            emit requestFinished("GET", path, 0);
            continue;
        }
        emit requestFinished("GET", path, 101);
        sockets_.accept(std::move(socket));
    }
}
