#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class PreferencesStore;

#include "core/config/app_config.h"
#include "core/sync/sync_service_options.h"

// What a support message is about, in the order the dialog offers them.
enum class SupportFeedbackCategory { bug, feature, question, dataDeletion, other };

// "bug", "feature", "question", "data_deletion", "other".
QString supportFeedbackCategoryWireValue(SupportFeedbackCategory category);

// The outcome of one send. `error` is "no_server_url", "invalid_response", the server's own
// "error" text, "http_" and the status, or the text of the failure.
struct SupportFeedbackResult {
    bool ok = false;
    std::optional<QString> error;
};

// The request body, keys in the order the server reads them: message, category, device_id,
// app_version, app_variant (the flavour of `config`), platform, then contact_email and
// sync_code when not blank.
QByteArray supportFeedbackRequestBody(SupportFeedbackCategory category,
                                      const std::optional<QString>& contactEmail,
                                      const QString& message,
                                      const std::optional<QString>& syncCode,
                                      const QString& deviceId, const AppConfig& config);

// Sends the message to "submit_feedback.php" below the options' server root, with the sync
// time-outs. Never fails: every outcome is a result. The device's stored sync id in
// `preferences` goes with it ("" when there is none; none is made here).
QFuture<SupportFeedbackResult> submitSupportFeedback(SupportFeedbackCategory category,
                                                     const std::optional<QString>& contactEmail,
                                                     const QString& message,
                                                     const std::optional<QString>& syncCode,
                                                     const SyncServiceOptions& options,
                                                     const AppConfig& config,
                                                     std::shared_ptr<PreferencesStore> preferences);
