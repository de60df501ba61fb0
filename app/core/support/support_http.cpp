/*
 * Posts JSON over a network client made for that one request and delivers status and body through
 * a QPromise. The client, reply, timer and promise sit in a shared Exchange. One single-shot timer
 * watches the phases in turn, and each phase restarts it with its own limit. When it fires it
 * aborts the reply, and the finished handler settles the future.
 */
#include "core/support/support_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <memory>

#include "core/errors/app_exception.h"

namespace {

// One exchange: the client, its reply and the phase timer, gone together when it ends.
struct Exchange {
    QNetworkAccessManager* client = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* phase = nullptr;
    // Empty until a phase runs out. Its text is how the finished handler tells that abort from a
    // connection error.
    QString timedOut;
    QPromise<SupportHttpResponse> promise;
};

void startPhase(Exchange& exchange, std::chrono::milliseconds limit, const QString& what) {
    exchange.phase->stop();
    // The earlier phase's handler goes first; otherwise one timeout would run both, starting with
    // the earlier phase's text.
    QObject::disconnect(exchange.phase, &QTimer::timeout, nullptr, nullptr);
    Exchange* e = &exchange;
    QObject::connect(exchange.phase, &QTimer::timeout, exchange.client, [e, what] {
        e->timedOut = what;
        e->reply->abort();
    });
    exchange.phase->start(limit);
}

}  // namespace

QFuture<SupportHttpResponse> postSupportJson(const QUrl& url, const QByteArray& json,
                                             const SyncRequestTimeouts& timeouts) {
    auto exchange = std::make_shared<Exchange>();
    exchange->promise.start();
    QFuture<SupportHttpResponse> future = exchange->promise.future();
    exchange->client = new QNetworkAccessManager;
    // A child of the client, so deleting the client frees the timer too.
    exchange->phase = new QTimer(exchange->client);
    exchange->phase->setSingleShot(true);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(int(timeouts.idle.count()));
    exchange->reply = exchange->client->post(request, json);
    startPhase(*exchange, timeouts.connect, QStringLiteral("Connection timed out"));
    // The phase handlers use a raw pointer because the finished connection holds the shared_ptr.
    // That connection goes when the client and its reply are deleted.
    Exchange* e = exchange.get();
    QObject::connect(exchange->reply, &QNetworkReply::requestSent, exchange->client, [e, timeouts] {
        startPhase(*e, timeouts.send, QStringLiteral("No answer in time"));
    });
    QObject::connect(exchange->reply, &QNetworkReply::metaDataChanged, exchange->client,
                     [e, timeouts] {
                         startPhase(*e, timeouts.read, QStringLiteral("The answer took too long"));
                     });
    QObject::connect(exchange->reply, &QNetworkReply::finished, exchange->client, [exchange] {
        exchange->phase->stop();
        QNetworkReply* reply = exchange->reply;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before the status: an abort after the headers arrived can still leave a status
        // such as 200, and a cut body must not pass as an answer.
        if (!exchange->timedOut.isEmpty()) {
            exchange->promise.setException(std::make_exception_ptr(PlainException(
                exchange->timedOut + QStringLiteral(": ") + reply->url().toString())));
        } else if (status <= 0) {
            exchange->promise.setException(
                std::make_exception_ptr(PlainException(reply->errorString())));
        } else {
            exchange->promise.addResult(SupportHttpResponse{status, reply->readAll()});
        }
        exchange->promise.finish();
        // Open connections go with the client, so nothing outlives the exchange.
        exchange->client->clearConnectionCache();
        exchange->client->deleteLater();
    });
    return future;
}
