/*
 * Finds values in a request and builds JSON replies, with the error form going through the same
 * json() as the others.
 */
#include "http_exchange.h"

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QString HttpRequest::syncCodeHeader() const {
    return QString::fromUtf8(header(QByteArray(kSyncCodeHeader)));
}

QString HttpRequest::queryValue(const QString& key) const {
    // Percent escapes are decoded, so "%20" arrives as a space. An absent key gives an empty
    // string, the same as an empty value.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

HttpReply HttpReply::json(const Json& body, int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = json_io::dump(body);
    return reply;
}

HttpReply HttpReply::error(int status, const QString& message) {
    Json body = Json::object();
    body["ok"] = false;
    body["error"] = message.toStdString();
    return json(body, status);
}
