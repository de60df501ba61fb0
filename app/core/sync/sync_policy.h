#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/schema/rows/businesses_data.h"
#include "core/sync/sync_requests.h"

// The per-business online-sync switch as the server keeps it (the sync policy and its
// epoch), and the business's pairing code.
class SyncPolicy {
public:
    SyncPolicy(std::shared_ptr<const SyncContext> context, const SyncRequests& requests,
               std::function<void()> clearRetryBackoff)
        : context_(std::move(context)),
          requests_(requests),
          clearRetryBackoff_(std::move(clearRetryBackoff)) {}

    static QString policyEpochPreferenceKey(const QString& businessId);
    // Set while a local switch-off has not reached the server.
    static QString unpublishedSwitchOffPreferenceKey(const QString& businessId);

    // The server's switch for the business (applied locally when it differs or its epoch
    // is newer), or none when it could not be read. A switch-off that has not reached the
    // server is published first; while it cannot be, the business counts as off.
    Task<std::optional<bool>> applyRemoteSyncPolicy(BusinessesData business, QString baseUrl);
    Task<void> pushRemoteSyncPolicy(QString businessId, bool enabled, QString syncCode);
    // The business's pairing code in its normal form; a new one (and the whole tree
    // pending) when it has none; none when that failed.
    Task<std::optional<QString>> ensureValidSyncCodeForEnabledBusiness(BusinessesData business);
    Task<QString> regeneratePairingCode(QString businessId);

private:
    Task<bool> publishPendingSwitchOff(BusinessesData business);
    bool hasUnpublishedSwitchOff(const QString& businessId) const;
    void setUnpublishedSwitchOff(const QString& businessId, bool pending) const;

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    std::function<void()> clearRetryBackoff_;
};
