/*
 * Builds the JSON request that asks the server to delete an account and turns the reply into a
 * bool or an exception. The endpoint comes from the shared URL builder, and the continuation
 * judges the status first, then the JSON, then the "ok" field.
 */
#include "core/support/cloud_sync_account_api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "core/errors/app_exception.h"
#include "core/sync/sync_endpoint.h"

QString cloudSyncApiEndpoint(const QString& base, const QString& script) {
    return buildSyncEndpoint(base, script);
}

QFuture<bool> CloudSyncAccountApi::deleteAccount(const QString& businessId,
                                                 const QString& serverBaseUrl,
                                                 const QString& syncCode, const QString& appType) {
    const QString url = cloudSyncApiEndpoint(serverBaseUrl, QStringLiteral("account_delete.php"));
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["business_id"] = businessId.toUtf8().toStdString();
    body["sync_code"] = syncCode.toUtf8().toStdString();
    body["app_type"] = appType.trimmed().toUtf8().toStdString();
    return sendSyncRequest(
               SyncHttpRequest::postJson(QUrl(url), QByteArray::fromStdString(body.dump())),
               timeouts_)
        .then([url](SyncHttpResponse response) {
            // The status is judged before the body is parsed, so an HTML error page sent with
            // status 500 fails as "account_delete 500 <url>" and not as a format error.
            if (!response.isSuccess()) {
                throw PlainException(QStringLiteral("account_delete ") +
                                     QString::number(response.status) + QLatin1Char(' ') + url);
            }
            QJsonParseError parse;
            const QJsonDocument answer = QJsonDocument::fromJson(response.body, &parse);
            if (parse.error != QJsonParseError::NoError) {
                throw PlainException(QStringLiteral("FormatException: ") + parse.errorString());
            }
            // Compared with a JSON true, so 1, the string "true" or a missing field gives false,
            // and so does a top-level array.
            return answer.isObject() &&
                   answer.object().value(QStringLiteral("ok")) == QJsonValue(true);
        });
}
