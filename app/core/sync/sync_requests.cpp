/*
 * Sends the sync engine's requests and judges answers that mean the same whichever script gave
 * them. A request goes through send, which waits for the network and has the body read on a pool
 * thread; helpers taking a SyncHttpResponse use that result, while the QString overloads parse the
 * text themselves. The coroutines take their parameters by value, as the caller's own may be gone
 * when they resume. Health figures are read in a database job first and passed on as plain values,
 * so sending them needs no database.
 */
#include "core/sync/sync_requests.h"

#include <QtConcurrent>

#include "core/database/daos/business_dao.h"
#include "core/database/db_session.h"
#include "core/database/sync_bookkeeping.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_answer_limits.h"
#include "core/sync/sync_endpoint.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_parked_changes.h"
#include "core/sync/sync_server_config.h"

namespace {

BusinessesCompanion switchedOff(const QString& businessId) {
    return BusinessesCompanion({.id = businessId, .syncEnabled = false});
}

}  // namespace

Task<SyncHttpResponse> SyncRequests::send(SyncHttpRequest request,
                                          SyncAnswerReading reading) const {
    // A request asked for after the engine has stopped does not reach the network.
    context_->throwIfHalted();
    const QString script = syncScriptName(request.url);
    const SyncAnswerLimit limit = syncAnswerLimit(script);
    SyncHttpResponse response =
        co_await awaitFuture(sendSyncRequest(request, context_->options.timeouts));
    // An answer that arrives after the engine stopped is dropped unread.
    context_->throwIfHalted();
    // With nothing to read, `read` stays as sendSyncRequest left it and the pool is not used.
    if (response.body.isEmpty()) co_return response;
    // Read on a thread of the pool: even a small script's answer may hold megabytes. An
    // error's body is read whole for the helpers below, whatever the caller reads itself.
    const SyncAnswerReading how = response.isSuccess() ? reading : SyncAnswerReading::object;
    // The job holds its own copies of the body and the limit, so it touches neither this object
    // nor `response` while the coroutine is suspended.
    const QFuture<std::shared_ptr<const SyncAnswerRead>> readingBody = QtConcurrent::run(
        [body = response.body, json = limit.json, how] { return readSyncAnswer(body, json, how); });
    response.read = co_await awaitFuture(readingBody);
    // The engine may have stopped while the body was being read, so the check is repeated after
    // this wait too.
    context_->throwIfHalted();
    // Error answers are refused here as well, so no caller gets a response whose body was nested
    // too deeply.
    if (response.read->tooDeep) {
        const QString refusal = syncJsonTooDeepRefusal(script);
        context_->log(refusal);
        throw PlainException(refusal);
    }
    co_return response;
}

void SyncRequests::logHttpResponse(const QString& label, const QString& body, int status,
                                   const QString& syncCode) const {
    context_->log(syncHttpResponseLogLine(label, body, status, {syncCode}));
}

QString SyncRequests::serverErrorMessage(const QString& body, const QString& fallback) {
    return serverErrorMessage(parseSyncJsonObject(body), fallback);
}

QString SyncRequests::serverErrorMessage(const SyncHttpResponse& response,
                                         const QString& fallback) {
    return serverErrorMessage(response.jsonObject(), fallback);
}

// Both public overloads end here, so they judge alike. Only an `error` that is text with more than
// white space is used, and it is returned untrimmed: " Busy " stays " Busy ", while "  " or the
// number 5 gives the fallback.
QString SyncRequests::serverErrorMessage(const std::optional<QJsonObject>& answer,
                                         const QString& fallback) {
    if (!answer) return fallback;
    const QJsonValue error = answer->value(QStringLiteral("error"));
    if (error.isString() && !error.toString().trimmed().isEmpty()) return error.toString();
    return fallback;
}

bool SyncRequests::isUnknownSyncCodeResponse(const QString& body, int status) {
    // The status is tested first, so a body is parsed only for a 404.
    if (status != 404) return false;
    return isUnknownSyncCodeAnswer(body, parseSyncJsonObject(body));
}

bool SyncRequests::isUnknownSyncCodeResponse(const SyncHttpResponse& response) {
    if (response.status != 404) return false;
    return isUnknownSyncCodeAnswer(response.text(), response.jsonObject());
}

bool SyncRequests::isUnknownSyncCodeAnswer(const QString& body,
                                           const std::optional<QJsonObject>& answer) {
    static const QString marker = QStringLiteral("unknown sync code");
    if (answer) {
        const QJsonValue error = answer->value(QStringLiteral("error"));
        if (error.isString() && error.toString().toLower().contains(marker)) return true;
    }
    return body.toLower().contains(marker);
}

Task<bool> SyncRequests::handleConflictResponse(QString body, QString businessId,
                                                int status) const {
    // Status and words are both needed: a 409 for some other reason yields false and leaves the
    // business as it is.
    if (status != 409) co_return false;
    if (!body.toLower().contains(QStringLiteral("sync code already linked"))) co_return false;
    context_->log(QStringLiteral("Sync code conflict for business %1: server claims code "
                                 "linked elsewhere")
                      .arg(businessId));
    try {
        // Built outside the co_await expression: GCC 12 destroys brace-initialised
        // temporaries of such an expression twice.
        const BusinessesCompanion change = switchedOff(businessId);
        co_await awaitFuture(context_->db->businessDao().updateBusiness(change));
    } catch (const std::exception& e) {
        // The conflict stands even when the local switch could not be stored, so the failure ends
        // here and the caller still gets true.
        context_->log(QStringLiteral("Failed to disable sync after code conflict: ") +
                      errorDisplayText(e));
    }
    co_return true;
}

// The struct is filled by position, so the order here must follow its fields: waiting, cursor,
// parked. The last two are both int64_t, so a mix-up could compile unnoticed.
SyncHealth SyncRequests::readSyncHealth(DbSession& s, const QString& businessId) {
    return SyncHealth{SyncBookkeeping::pendingSyncCountsForBusiness(s, businessId),
                      SyncBookkeeping::lastPulledCursorForBusiness(s, businessId),
                      sync_parked_changes::count(s, businessId)};
}

Task<void> SyncRequests::sendSyncHealth(QString deviceId, SyncHealth health,
                                        std::optional<QString> lastError, QString baseUrl,
                                        QString syncCode) const {
    try {
        SyncJson body = SyncJson::object();
        body["sync_code"] = syncJsonText(syncCode);
        body["device_id"] = syncJsonText(deviceId);
        body["pending_rows"] = health.waiting.pending;
        body["failed_rows"] = health.waiting.failed;
        body["parked_rows"] = health.parked;
        body["local_cursor"] = health.cursor;
        // Without an error the key is still sent, as an explicit null.
        body["last_error"] = lastError ? syncJsonText(*lastError) : SyncJson(nullptr);
        body["app_version"] = kSyncReportedAppVersion;
        body["app_type"] = syncJsonText(context_->options.appType);
        // The response is dropped, its status included, so only a thrown failure reaches the log
        // below.
        co_await send(SyncHttpRequest::postJson(
            QUrl(buildSyncEndpoint(baseUrl, QStringLiteral("sync_health_report.php"))),
            syncJsonBytes(body), syncCode));
    } catch (const std::exception& e) {
        context_->log(QStringLiteral("Sync health report deferred: ") + errorDisplayText(e));
    }
}
