#include "core/support/cloud_sync_account_api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "core/errors/app_exception.h"
#include "core/support/support_http.h"

QString cloudSyncApiEndpoint(const QString& base, const QString& script) {
    const QString root = base.trimmed();
    QUrl url(root);
    if (url.path().endsWith(QLatin1String(".php"))) {
        QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty()) segments.removeLast();
        segments << script;
        url.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')));
        url.setQuery(QString());
        return url.toString();
    }
    return root.endsWith(QLatin1Char('/')) ? root + script : root + QLatin1Char('/') + script;
}

QFuture<bool> CloudSyncAccountApi::deleteAccount(const QString& businessId,
                                                 const QString& serverBaseUrl,
                                                 const QString& syncCode, const QString& appType) {
    const QString url = cloudSyncApiEndpoint(serverBaseUrl, QStringLiteral("account_delete.php"));
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["business_id"] = businessId.toUtf8().toStdString();
    body["sync_code"] = syncCode.toUtf8().toStdString();
    body["app_type"] = appType.trimmed().toUtf8().toStdString();
    return postSupportJson(QUrl(url), QByteArray::fromStdString(body.dump()), timeouts_)
        .then([url](SupportHttpResponse response) {
            if (!response.isSuccess()) {
                throw PlainException(QStringLiteral("account_delete ") +
                                     QString::number(response.status) + QLatin1Char(' ') + url);
            }
            QJsonParseError parse;
            const QJsonDocument answer = QJsonDocument::fromJson(response.body, &parse);
            if (parse.error != QJsonParseError::NoError) {
                throw PlainException(QStringLiteral("FormatException: ") + parse.errorString());
            }
            return answer.isObject() &&
                   answer.object().value(QStringLiteral("ok")) == QJsonValue(true);
        });
}
