#pragma once

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include "core/sync/sync_request_timeouts.h"

// The server's answer, whatever its status, with the whole body.
struct SupportHttpResponse {
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// POSTs a UTF-8 JSON body ("application/json; charset=utf-8") on a client of its own, which is
// closed with its connections once the exchange ends. Fails with a PlainException when no
// answer came: a connection error or one of the time-outs. Main thread.
QFuture<SupportHttpResponse> postSupportJson(const QUrl& url, const QByteArray& json,
                                             const SyncRequestTimeouts& timeouts);
