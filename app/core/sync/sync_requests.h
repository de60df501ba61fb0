#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "core/database/pending_sync_row.h"
#include "core/sync/sync_context.h"
#include "core/sync/sync_http.h"

class DbSession;

struct SyncHealth {
    PendingSyncCounts waiting;
    int64_t cursor = 0;
    // Pulled changes kept aside until the row they belong to arrives.
    int64_t parked = 0;
};

// What the engine's requests share: sending with the engine's time-outs, the log line of
// an answer, the server's error texts, and the two answers every script may give (an
// unknown sync code, a code linked to another business). Also the health report.
class SyncRequests {
public:
    explicit SyncRequests(std::shared_ptr<const SyncContext> context)
        : context_(std::move(context)) {}

    // The answer with its body read as `reading` asks, off the main thread; a JSON answer
    // nested too deeply fails here, logged.
    Task<SyncHttpResponse> send(SyncHttpRequest request,
                                SyncAnswerReading reading = SyncAnswerReading::object) const;
    // Logs the answer's line (syncHttpResponseLogLine), the sync code kept out of it.
    void logHttpResponse(const QString& label, const QString& body, int status,
                         const QString& syncCode = {}) const;

    static QString serverErrorMessage(const QString& body, const QString& fallback);
    // The same for an answer read by send, without parsing it again.
    static QString serverErrorMessage(const SyncHttpResponse& response, const QString& fallback);
    static bool isUnknownSyncCodeResponse(const QString& body, int status);
    static bool isUnknownSyncCodeResponse(const SyncHttpResponse& response);
    // For a 409 naming a sync code linked elsewhere: switches the business's online sync
    // off locally and yields true. Never fails.
    Task<bool> handleConflictResponse(QString body, QString businessId, int status) const;
    // What the health report tells: how many rows wait, by status, and how far this device
    // has pulled. Read inside a job.
    static SyncHealth readSyncHealth(DbSession& s, const QString& businessId);
    // Tells the server; the answer is ignored and a failure is only logged.
    Task<void> sendSyncHealth(QString deviceId, SyncHealth health, std::optional<QString> lastError,
                              QString baseUrl, QString syncCode) const;

private:
    static QString serverErrorMessage(const std::optional<QJsonObject>& answer,
                                      const QString& fallback);
    static bool isUnknownSyncCodeAnswer(const QString& body,
                                        const std::optional<QJsonObject>& answer);

    std::shared_ptr<const SyncContext> context_;
};
