/*
 * Sends a support message to the server as JSON and turns what happens into a
 * SupportFeedbackResult. The body is built from the caller's fields, the stored device id and the
 * app's variant, and resultOf judges the answer. Exceptions before the send are caught by the
 * outer try, those of the exchange inside the continuation, so callers read ok and error instead
 * of catching.
 */
#include "core/support/support_feedback_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "core/config/app_config.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/storage/preferences_store.h"
#include "core/support/cloud_sync_account_api.h"
#include "core/sync/sync_http.h"

namespace {

constexpr char kAppVersion[] = "1.0.5+14";
constexpr char kPlatform[] = "windows";

QString _buildSyncApiEndpoint(const QString& base) {
    return cloudSyncApiEndpoint(base, QStringLiteral("submit_feedback.php"));
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

SupportFeedbackResult failure(QString error) { return {false, std::move(error)}; }

SupportFeedbackResult resultOf(const SyncHttpResponse& response) {
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    if (!response.isSuccess()) {
        if (answer.isObject()) {
            // An "error" that is missing or not a string, such as a number, falls through to the
            // status text, for example "http_503".
            const QJsonValue error = answer.object().value(QStringLiteral("error"));
            if (error.isString()) return failure(error.toString());
        }
        return failure(QStringLiteral("http_") + QString::number(response.status));
    }
    // fromJson returns a null document when parsing fails. Valid JSON of the wrong shape passes
    // this test and ends in the same error text below, but without a log entry.
    if (answer.isNull()) {
        // A 2xx answer that is not JSON at all: the person reads the generic failure, the log
        // keeps what came back.
        CrashLogger::recordError(
            QStringLiteral("FormatException: the answer is not JSON (%1 bytes)")
                .arg(response.body.size()),
            QString(), QStringLiteral("Support feedback"));
        return failure(QStringLiteral("invalid_response"));
    }
    if (answer.isObject() && answer.object().value(QStringLiteral("ok")) == QJsonValue(true)) {
        return {true, std::nullopt};
    }
    return failure(QStringLiteral("invalid_response"));
}

}  // namespace

QString supportFeedbackCategoryWireValue(SupportFeedbackCategory category) {
    switch (category) {
        case SupportFeedbackCategory::bug:
            return QStringLiteral("bug");
        case SupportFeedbackCategory::feature:
            return QStringLiteral("feature");
        case SupportFeedbackCategory::question:
            return QStringLiteral("question");
        case SupportFeedbackCategory::dataDeletion:
            return QStringLiteral("data_deletion");
        case SupportFeedbackCategory::other:
            return QStringLiteral("other");
    }
    // Reached only by a value outside the enum, such as one cast from an integer. The switch has
    // no default, so a compiler can warn when a new category gets no case.
    return QStringLiteral("other");
}

QByteArray supportFeedbackRequestBody(SupportFeedbackCategory category,
                                      const std::optional<QString>& contactEmail,
                                      const QString& message,
                                      const std::optional<QString>& syncCode,
                                      const QString& deviceId, const AppConfig& config) {
    // ordered_json keeps keys in insertion order, so the order of these assignments is the order
    // on the wire.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["message"] = utf8(message);
    body["category"] = utf8(supportFeedbackCategoryWireValue(category));
    body["device_id"] = utf8(deviceId);
    body["app_version"] = kAppVersion;
    body["app_variant"] = config.isRestaurant() ? "restaurant" : "retail";
    body["platform"] = kPlatform;
    // A contact of blanks only leaves the key out instead of sending an empty string. The message
    // itself goes untrimmed.
    if (contactEmail && !contactEmail->trimmed().isEmpty()) {
        body["contact_email"] = utf8(contactEmail->trimmed());
    }
    if (syncCode && !syncCode->trimmed().isEmpty()) body["sync_code"] = utf8(syncCode->trimmed());
    return QByteArray::fromStdString(body.dump());
}

QFuture<SupportFeedbackResult> submitSupportFeedback(
    SupportFeedbackCategory category, const std::optional<QString>& contactEmail,
    const QString& message, const std::optional<QString>& syncCode,
    const SyncServiceOptions& options, const AppConfig& config,
    std::shared_ptr<PreferencesStore> preferences) {
    // Covers the synchronous part: reading the preference, building the body and starting the
    // request. An exception here becomes a ready future.
    try {
        const QString base = options.baseUrl.trimmed();
        if (base.isEmpty()) {
            return QtFuture::makeReadyFuture(failure(QStringLiteral("no_server_url")));
        }
        const QString deviceId =
            preferences->getString(QStringLiteral("tallymar_sync_device_id")).value_or(QString());
        const QByteArray body =
            supportFeedbackRequestBody(category, contactEmail, message, syncCode, deviceId, config);
        return sendSyncRequest(SyncHttpRequest::postJson(QUrl(_buildSyncApiEndpoint(base)), body),
                               options.timeouts)
            .then([](QFuture<SyncHttpResponse> answered) {
                // The continuation takes the future and not the response, because then() would
                // skip a continuation with a plain value parameter when the request failed.
                // result() rethrows the stored exception inside this try.
                try {
                    return resultOf(answered.result());
                } catch (...) {
                    return failure(errorDisplayText(std::current_exception()));
                }
            });
    } catch (...) {
        return QtFuture::makeReadyFuture(failure(errorDisplayText(std::current_exception())));
    }
}
