#include "core/sync/sync_http.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>

#include "core/errors/app_exception.h"
#include "core/sync/http_client_closer.h"
#include "core/sync/sync_answer_limits.h"
#include "core/sync/sync_json_reader.h"

namespace {

// What the reply of a streamed body holds at most before the connection stops being read.
constexpr qint64 kStreamReadBuffer = 1024 * 1024;

// Errors before any answer (connection, proxy) and broken exchanges (protocol) mean that no
// usable answer came; the content and server ranges only echo an HTTP status, which the
// caller reads itself.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

// The network layer's failures, before any answer: no server to speak to (proxy failures
// included).
bool isNetworkFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return error != QNetworkReply::OperationCanceledError && code >= 1 && code <= 199;
}

// One exchange: its own client, its reply and the time limits of its phases. Deletes
// itself once the exchange has ended, and hands its client over to be closed with its
// connections.
class Exchange : public QObject {
public:
    Exchange(SyncHttpRequest request, SyncTimeouts timeouts)
        : request_(std::move(request)),
          timeouts_(timeouts),
          manager_(new QNetworkAccessManager(this)) {
        for (QTimer* timer : {&connectTimer_, &headTimer_, &readTimer_}) {
            timer->setSingleShot(true);
        }
        connectTimer_.setInterval(timeouts_.connectMs);
        headTimer_.setInterval(timeouts_.sendMs);
        readTimer_.setInterval(timeouts_.readMs);
        connect(&connectTimer_, &QTimer::timeout, this, [this] {
            unreachable_ = true;
            abortFor(QStringLiteral("Connection timed out after %1 ms").arg(timeouts_.connectMs));
        });
        connect(&headTimer_, &QTimer::timeout, this, [this] {
            abortFor(QStringLiteral("No answer within %1 ms").arg(timeouts_.sendMs));
        });
        connect(&readTimer_, &QTimer::timeout, this, [this] {
            abortFor(QStringLiteral("Answer not read within %1 ms").arg(timeouts_.readMs));
        });
        floorTimer_.setInterval(std::max(1, timeouts_.floorWindowMs));
        connect(&floorTimer_, &QTimer::timeout, this, [this] { checkFloor(); });
        http_client_closer::registerExchange(this);
    }

    ~Exchange() override {
        if (request_.bodyRoom) request_.bodyRoom->setWake({});
        http_client_closer::unregisterExchange(this);
        // The replies belong to this thread and go first; one still running (the application
        // is going) must not report back into this half-destroyed exchange.
        for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
            disconnect(reply, nullptr, this, nullptr);
            delete reply;
        }
        manager_->setParent(nullptr);
        http_client_closer::close(manager_);
    }

    QFuture<SyncHttpResponse> start() {
        promise_.start();
        QFuture<SyncHttpResponse> future = promise_.future();
        QNetworkRequest http(request_.url);
        http.setTransferTimeout(timeouts_.idleMs);
        http.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                          QNetworkRequest::AlwaysNetwork);
        // A redirect keeps the pairing code in its header (and a 307 its body): it is
        // followed only to the same scheme, host and port, any other one fails the request.
        http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::SameOriginRedirectPolicy);
        if (request_.syncCode) {
            http.setRawHeader(kSyncCodeHeaderName, request_.syncCode->toUtf8());
        }
        // A body handed on as it arrives is read only as fast as its sink takes it: the reply
        // holds at most a read buffer of it, and the connection's own flow control holds the
        // server back. HTTP/2 would keep granting the server room whatever is read here.
        if (request_.bodySink) http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (request_.method == SyncHttpRequest::Method::post) {
            http.setHeader(QNetworkRequest::ContentTypeHeader, request_.contentType);
            reply_ = manager_->post(http, request_.body);
        } else {
            reply_ = manager_->get(http);
        }
        if (request_.bodySink) {
            reply_->setReadBufferSize(kStreamReadBuffer);
            // A request with a body is handed to the connection only on the next turn of this
            // thread's loop, and a limit told before then never reaches it: told again just
            // after, it follows the request to the connection before any of the answer is
            // read. Left to the head, it comes too late when this thread is busy as the
            // answer arrives, and the whole answer piles up unread.
            QMetaObject::invokeMethod(
                reply_, [reply = reply_] { reply->setReadBufferSize(kStreamReadBuffer); },
                Qt::QueuedConnection);
        }
        if (request_.bodyRoom) {
            QPointer<Exchange> self(this);
            // Posted to the exchange's thread; the exchange is alive while this runs.
            request_.bodyRoom->setWake([self] {
                if (self.isNull()) return;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        if (self) self->onRoom();
                    },
                    Qt::QueuedConnection);
            });
        }
        connect(reply_, &QNetworkReply::requestSent, this, &Exchange::onConnected);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &Exchange::onHead);
        connect(reply_, &QNetworkReply::finished, this, &Exchange::onFinished);
        if (request_.bodySink)
            connect(reply_, &QNetworkReply::readyRead, this, [this] { onData(); });
        if (request_.maxBodyBytes) {
            connect(reply_, &QNetworkReply::downloadProgress, this,
                    [this](qint64 received, qint64 total) {
                        const qint64 limit = *request_.maxBodyBytes;
                        if (received > limit || total > limit) tooLarge(limit);
                    });
        }
        connectTimer_.start();
        if (request_.cancellation) {
            request_.cancellation->whenCancelled(this, [this] {
                cancelled_ = true;
                abortFor(QStringLiteral("Cancelled"));
            });
        }
        return future;
    }

private:
    void onConnected() {
        if (!connectTimer_.isActive()) return;
        connectTimer_.stop();
        headTimer_.start();
    }

    void onHead() {
        if (headSeen_) return;
        headSeen_ = true;
        // Told again now that the exchange is surely under way, whatever the order its start
        // took.
        if (request_.bodySink) reply_->setReadBufferSize(kStreamReadBuffer);
        connectTimer_.stop();
        headTimer_.stop();
        readTimer_.start();
        if (request_.bodySink) floorTimer_.start();
    }

    // Once per window of a streamed body: too few bytes, and not for want of room here, is a
    // server or a line that trickles.
    void checkFloor() {
        const qint64 floor =
            qint64(timeouts_.floorBytesPerSecond) * std::max(1, timeouts_.floorWindowMs) / 1000;
        const bool slow = !heldInWindow_ && !held_ && bytesInWindow_ < floor;
        bytesInWindow_ = 0;
        heldInWindow_ = held_;
        if (slow) {
            abortFor(QStringLiteral("Answer slower than %1 bytes a second over %2 ms")
                         .arg(timeouts_.floorBytesPerSecond)
                         .arg(timeouts_.floorWindowMs));
        }
    }

    // The sink made room: read on what waits, and the time limits run again.
    void onRoom() {
        if (!held_ || !reply_) return;
        held_ = false;
        if (headSeen_) readTimer_.start();
        onData();
    }

    bool answeredSuccess() const {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    }

    // A successful answer's body goes to the sink as it comes; any other answer is kept,
    // within the limit of a small answer, for its error text.
    // `finishing`: the exchange is ending already, and a stop asks for no abort.
    void onData(bool finishing = false) {
        if (!reply_ || stopped_ || !timeoutReason_.isEmpty()) return;
        if (!answeredSuccess()) {
            const qint64 limit = syncHeldAnswerLimit(QString());
            if (reply_->bytesAvailable() > limit) tooLarge(limit);
            return;
        }
        while (reply_->bytesAvailable() > 0) {
            qint64 take = reply_->bytesAvailable();
            // At the end the rest (at most a read buffer) goes on whatever the sink's room.
            if (request_.bodyRoom && !finishing) {
                const qint64 room = request_.bodyRoom->room();
                if (room <= 0) {
                    // Held back by the sink, not by the server: no time limit runs meanwhile.
                    held_ = true;
                    heldInWindow_ = true;
                    readTimer_.stop();
                    return;
                }
                take = std::min(take, room);
            }
            const QByteArray chunk = reply_->read(take);
            if (chunk.isEmpty()) return;
            bytesInWindow_ += chunk.size();
            // A body handed on as it comes may be long: its time limit runs from its last
            // bytes.
            if (readTimer_.isActive()) readTimer_.start();
            if (!request_.bodySink(chunk)) {
                stopped_ = true;
                if (!finishing) reply_->abort();
                return;
            }
        }
    }

    void tooLarge(qint64 limit) {
        if (!timeoutReason_.isEmpty() || !reply_) return;
        tooLargeLimit_ = limit;
        abortFor(QStringLiteral("Answer larger than %1 bytes").arg(limit));
    }

    void abortFor(const QString& reason) {
        if (!timeoutReason_.isEmpty() || !reply_) return;
        timeoutReason_ = reason;
        reply_->abort();
    }

    void onFinished() {
        connectTimer_.stop();
        headTimer_.stop();
        readTimer_.stop();
        floorTimer_.stop();
        if (request_.bodyRoom) request_.bodyRoom->setWake({});
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool answered = status.isValid() && status.toInt() > 0;
        // Qt files a 400 answer under ProtocolInvalidOperationError; it is an answer all the
        // same, whose status and body (the server's error text) the caller reads.
        const bool refusal =
            answered && reply_->error() == QNetworkReply::ProtocolInvalidOperationError;
        if (cancelled_) {
            promise_.setException(std::make_exception_ptr(SyncCancelledError()));
            promise_.finish();
        } else if (tooLargeLimit_) {
            promise_.setException(
                std::make_exception_ptr(SyncAnswerTooLargeError(*tooLargeLimit_)));
            promise_.finish();
        } else if (!timeoutReason_.isEmpty()) {
            fail(timeoutReason_, unreachable_);
        } else if (stopped_) {
            SyncHttpResponse response{status.toInt(), {}, reply_->rawHeaderPairs()};
            response.stoppedEarly = true;
            promise_.addResult(std::move(response));
            promise_.finish();
        } else if (!answered || (isTransportFailure(reply_->error()) && !refusal)) {
            fail(reply_->errorString(), !answered && isNetworkFailure(reply_->error()));
        } else {
            if (request_.bodySink && answeredSuccess()) onData(/*finishing=*/true);
            QByteArray body = reply_->readAll();
            if (request_.maxBodyBytes && body.size() > *request_.maxBodyBytes) {
                promise_.setException(
                    std::make_exception_ptr(SyncAnswerTooLargeError(*request_.maxBodyBytes)));
                promise_.finish();
            } else if (stopped_) {
                SyncHttpResponse response{status.toInt(), {}, reply_->rawHeaderPairs()};
                response.stoppedEarly = true;
                promise_.addResult(std::move(response));
                promise_.finish();
            } else {
                promise_.addResult(
                    SyncHttpResponse{status.toInt(), std::move(body), reply_->rawHeaderPairs()});
                promise_.finish();
            }
        }
        reply_->deleteLater();
        reply_ = nullptr;
        deleteLater();
    }

    void fail(const QString& message, bool unreachable = false) {
        promise_.setException(unreachable ? std::make_exception_ptr(SyncUnreachableError(message))
                                          : std::make_exception_ptr(PlainException(message)));
        promise_.finish();
    }

    SyncHttpRequest request_;
    SyncTimeouts timeouts_;
    QNetworkAccessManager* manager_;
    QNetworkReply* reply_ = nullptr;
    QPromise<SyncHttpResponse> promise_;
    QTimer connectTimer_;
    QTimer headTimer_;
    QTimer readTimer_;
    QTimer floorTimer_;
    QString timeoutReason_;
    std::optional<qint64> tooLargeLimit_;
    bool headSeen_ = false;
    // The body sink asked to stop.
    bool stopped_ = false;
    bool cancelled_ = false;
    // No connection was made in time.
    bool unreachable_ = false;
    // The sink has no room: reading waits for it.
    bool held_ = false;
    // Within the current window of the floor: bytes read, and whether the sink held reading.
    qint64 bytesInWindow_ = 0;
    bool heldInWindow_ = false;
};

}  // namespace

qint64 SyncBodyRoom::room() const {
    const std::lock_guard lock(mutex_);
    return capacity_ - held_;
}

void SyncBodyRoom::hold(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    held_ += bytes;
}

void SyncBodyRoom::release(qint64 bytes) {
    // The wake runs under the lock: an exchange that goes clears it first (setWake), so it is
    // never woken while it is being destroyed.
    const std::lock_guard lock(mutex_);
    const bool wasFull = held_ >= capacity_;
    held_ -= bytes;
    if (wasFull && held_ < capacity_ && wake_) wake_();
}

void SyncBodyRoom::setWake(std::function<void()> wake) {
    const std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void SyncCancellation::cancel() {
    if (cancelled_.exchange(true)) return;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    waiting.swap(waiting_);
    for (auto& [context, then] : waiting) {
        if (context) then();
    }
}

void SyncCancellation::whenCancelled(QObject* context, std::function<void()> then) {
    if (isCancelled()) {
        then();
        return;
    }
    waiting_.emplace_back(context, std::move(then));
}

SyncHttpRequest SyncHttpRequest::get(QUrl url, std::optional<QString> syncCode) {
    SyncHttpRequest request;
    request.url = std::move(url);
    request.syncCode = std::move(syncCode);
    return request;
}

SyncHttpRequest SyncHttpRequest::postJson(QUrl url, QByteArray json,
                                          std::optional<QString> syncCode) {
    SyncHttpRequest request;
    request.method = Method::post;
    request.url = std::move(url);
    request.body = std::move(json);
    request.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    request.syncCode = std::move(syncCode);
    return request;
}

namespace {

std::optional<QString> decodedUtf8(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

}  // namespace

std::shared_ptr<const SyncAnswerRead> readSyncAnswer(const QByteArray& body, bool json,
                                                     SyncAnswerReading reading) {
    auto read = std::make_shared<SyncAnswerRead>();
    if (json && syncJsonNestsDeeperThan(body)) {
        read->tooDeep = true;
        return read;
    }
    if (reading == SyncAnswerReading::none) return read;
    read->textRead = true;
    read->text = decodedUtf8(body);
    read->reading = reading;
    if (reading == SyncAnswerReading::value) {
        read->value = parseSyncJsonBytes(body);
        read->json = !read->value.is_discarded();
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        read->json = error.error == QJsonParseError::NoError;
        if (read->json && document.isObject()) read->object = document.object();
    }
    return read;
}

QString SyncHttpResponse::text() const {
    const std::optional<QString> decoded = read && read->textRead ? read->text : decodedUtf8(body);
    if (!decoded) {
        throw PlainException(QStringLiteral("FormatException: Invalid UTF-8 in the answer"));
    }
    return *decoded;
}

bool SyncHttpResponse::isJson() const {
    if (read && read->tooDeep) return false;
    if (read && read->reading != SyncAnswerReading::none) return read->json;
    return isSyncJson(text());
}

std::optional<QJsonObject> SyncHttpResponse::jsonObject() const {
    if (read && read->tooDeep) return std::nullopt;
    if (read && read->reading == SyncAnswerReading::object) return read->object;
    return parseSyncJsonObject(text());
}

SyncJson SyncHttpResponse::jsonValue() const {
    if (read && read->tooDeep) return SyncJson(SyncJson::value_t::discarded);
    if (read && read->reading == SyncAnswerReading::value) return read->value;
    return parseSyncJsonBytes(body);
}

std::optional<QByteArray> SyncHttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

QFuture<SyncHttpResponse> sendSyncRequest(const SyncHttpRequest& request,
                                          const SyncTimeouts& timeouts) {
    // Every answer is read only up to its script's limit, whatever the caller asked for.
    SyncHttpRequest capped = request;
    const QString script = syncScriptName(request.url);
    const qint64 limit =
        request.bodySink ? syncAnswerLimit(script).maxBytes : syncHeldAnswerLimit(script);
    capped.maxBodyBytes = std::min(request.maxBodyBytes.value_or(limit), limit);
    return (new Exchange(std::move(capped), timeouts))->start();
}
