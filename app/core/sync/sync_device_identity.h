#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/sync/sync_requests.h"

// This installation's sync device id and the device code a joining device claims.
class SyncDeviceIdentity {
public:
    static constexpr char kDeviceIdPreferenceKey[] = "tallymar_sync_device_id";

    SyncDeviceIdentity(std::shared_ptr<const SyncContext> context, const SyncRequests& requests)
        : context_(std::move(context)), requests_(requests) {}

    // The stored id, made and stored on first use; one engine keeps the id it read first.
    QString ensureDeviceId();
    // The device code the server hands this device for the business (trimmed, upper
    // case), or none when the claim failed.
    Task<std::optional<QString>> claimServerDeviceCode(QString baseUrl, QString syncCode);

private:
    QString loadOrCreateDeviceId(bool logCreation);

    std::shared_ptr<const SyncContext> context_;
    const SyncRequests& requests_;
    std::optional<QString> deviceId_;
};
