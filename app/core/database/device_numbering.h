#pragma once

#include <QString>
#include <optional>

#include "core/database/db_session.h"
#include "core/database/schema/rows/business_device.h"
#include "core/storage/preferences_store.h"

// The preference under which this installation remembers its numbering device (the
// `business_devices` row whose code its sale numbers carry) for a business.
QString numberingDevicePreferenceKey(const QString& businessId);
// Set once the business was restored from the cloud here: the sale engine then opens a
// new device code instead of taking over an existing one.
QString restoredBusinessPreferenceKey(const QString& businessId);

// The numbering-device operations as synchronous calls inside a job, so the sale engine
// can share them within its transaction; AppDatabase offers them as futures.
//
//   db.run([prefs](DbSession& s) {
//       return DeviceNumbering(s, *prefs).ensureLocalBusinessDevice(businessId, " t2 ");
//   });
class DeviceNumbering {
public:
    DeviceNumbering(DbSession& session, PreferencesStore& preferences)
        : session_(session), preferences_(preferences) {}

    // Not a transaction: two overlapping calls for one new code break the table's
    // UNIQUE(business_id, device_code), and the second caller gets SQLite's error.
    BusinessDevice ensureLocalBusinessDevice(const QString& businessId, const QString& deviceCode);
    // Writes nothing: a remembered id without its row falls back to the oldest device.
    std::optional<BusinessDevice> preferredBusinessDeviceForSync(const QString& businessId);

private:
    DbSession& session_;
    PreferencesStore& preferences_;
};
