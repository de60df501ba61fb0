#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/sync/sync_asset_uploader.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_requests.h"

QString startupBusinessMetaFingerprintKey(const QString& businessId);
QString startupBusinessMetaNextProbeAtKey(const QString& businessId);

// The eight values of the export's metadata that tell whether the business changed on the
// server, joined by "|".
QString buildBusinessMetaFingerprint(const SyncJson& meta);

// On the start-up pass, refreshes the business's own row from the server's export when the
// export's metadata changed since the last refresh, probing at most once every 120 s.
class ProfileRefresher {
public:
    static constexpr qint64 kProbeCooldownMs = 120000;

    struct Hooks {
        std::function<void(bool busy)> setBusy;
        std::function<void(const QStringList& tables)> notifyTablesUpdated;
        // Downloads the logo the row names; none leaves a marker as received.
        std::shared_ptr<SyncAssetUploader> assets;
    };

    ProfileRefresher(std::shared_ptr<const SyncContext> context, const SyncRequests& requests,
                     Hooks hooks)
        : context_(std::move(context)), requests_(requests), hooks_(std::move(hooks)) {}

    // Never fails for a network or server failure; a failing read of the business row
    // fails the task.
    Task<void> refreshBusinessProfileFromServer(QString businessId, QString baseUrl,
                                                QString syncCode);

private:
    Task<bool> shouldFetchBusinessProfileSnapshot(QString businessId, QString baseUrl,
                                                  QString syncCode);
    Task<std::optional<SyncJson>> fetchBusinessExportMeta(QString baseUrl, QString syncCode);
    Task<void> persistStartupBusinessMetaFingerprint(QString businessId, QString baseUrl,
                                                     QString syncCode);
    Task<void> fetchAndWrite(QString businessId, QString baseUrl, QString syncCode);
    void armStartupBusinessMetaProbeCooldown(const QString& businessId) const;
    QString exportEndpoint(const QString& baseUrl, bool meta) const;

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    Hooks hooks_;
};
