#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryFile>
#include <QUrlQuery>
#include <memory>

#include "json.h"

// A request as the script handlers see it: plain values, so a handler can be called
// without a socket.
struct HttpRequest {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // the URL path, e.g. "/api/sync_push.php"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The X-Tallymar-Sync-Code header as text.
    QString syncCodeHeader() const;
    QString queryValue(const QString& key) const;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // When set, the body is this file's content instead, streamed from disk (headers are not
    // sent with it).
    std::shared_ptr<QTemporaryFile> bodyFile;

    static HttpReply json(const Json& body, int status = 200);
    // {"ok": false, "error": <message>}
    static HttpReply error(int status, const QString& message);
};

inline constexpr char kSyncCodeHeader[] = "X-Tallymar-Sync-Code";
