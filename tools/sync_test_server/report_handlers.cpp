/*
 * Takes in what devices report about themselves: sync health, usage heartbeats and feedback. Each
 * handler parses the JSON body, answers early on the first failed check, and otherwise changes the
 * shared SyncServerState and returns okAnswer(). Health reports hang off the business found
 * through the header's code, while heartbeats and feedback go straight into the state and need no
 * sync code.
 */
#include "handler_support.h"
#include "script_handlers.h"

namespace {

using namespace handler_support;

// The match is exact and case-sensitive, so "bug" passes while "Bug" or an empty category is
// refused.
bool isFeedbackCategory(const QString& category) {
    static const QStringList categories = {
        QStringLiteral("bug"),           QStringLiteral("feature"), QStringLiteral("question"),
        QStringLiteral("data_deletion"), QStringLiteral("other"),
    };
    return categories.contains(category);
}

}  // namespace

namespace script_handlers {

HttpReply syncHealthReport(SyncServerState& state, const HttpRequest& request) {
    const auto found =
        businessFromHeader(state, request, SyncServerState::CodeMatch::currentOrRetired);
    if (found.error) return *found.error;
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    HealthReport report;
    // A count that yields no integer becomes 0, so a partial report is still stored.
    report.pendingRows = json_io::integer(*body, "pending_rows").value_or(0);
    report.failedRows = json_io::integer(*body, "failed_rows").value_or(0);
    report.parkedRows = json_io::integer(*body, "parked_rows").value_or(0);
    report.localCursor = json_io::integer(*body, "local_cursor").value_or(0);
    const auto lastError = body->find("last_error");
    // Kept as raw JSON of whatever type was sent; an absent field is stored as null.
    report.lastError = lastError == body->end() ? Json(nullptr) : *lastError;
    const QString deviceId = json_io::text(*body, "device_id").value_or(QString());
    // Each report replaces the device's previous one. Reports without a device_id share the empty
    // key and overwrite each other.
    found.business->healthReports[deviceId] = std::move(report);
    return HttpReply::json(okAnswer());
}

// A heartbeat records the installation; {"action": "delete"} forgets it.
HttpReply usageHeartbeat(SyncServerState& state, const HttpRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    // Trimmed before use as the key, so " a1 " and "a1" address one entry.
    const QString installation =
        json_io::text(*body, "installation_id").value_or(QString()).trimmed();
    if (installation.isEmpty()) {
        return HttpReply::error(400, QStringLiteral("missing installation_id"));
    }
    // A missing action compares unequal and counts as a heartbeat. Deleting an unknown
    // installation changes nothing and still succeeds.
    if (json_io::text(*body, "action") == QStringLiteral("delete")) {
        state.usageInstallations.erase(installation);
    } else {
        state.usageInstallations[installation] = *body;
    }
    return HttpReply::json(okAnswer());
}

HttpReply submitFeedback(SyncServerState& state, const HttpRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!body) return invalidJsonBody();
    const QString category = json_io::text(*body, "category").value_or(QString());
    if (!isFeedbackCategory(category)) {
        return HttpReply::error(400, QStringLiteral("invalid category"));
    }
    // A deletion request says what it wants by its category; its message may be empty.
    if (category != QStringLiteral("data_deletion") &&
        json_io::text(*body, "message").value_or(QString()).trimmed().isEmpty()) {
        return HttpReply::error(400, QStringLiteral("message is required"));
    }
    // The whole body is kept, including fields not checked here.
    state.feedback.push_back(*body);
    return HttpReply::json(okAnswer());
}

}  // namespace script_handlers
