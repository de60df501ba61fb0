/*
 * Finds or creates the `business_devices` row for a device code and keeps its id in the
 * preferences, under one key per business. The ensuring call writes that preference on both of its
 * paths; the sync lookup reads it first and turns to the table only when it leads to no row. Both
 * work on the session handed in, so they see the caller's own uncommitted rows.
 */
#include "core/database/device_numbering.h"

#include <QDateTime>

#include "core/database/schema/companions/business_devices_companion.h"
#include "core/utils/id_generator.h"

QString numberingDevicePreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_numbering_device_") + businessId;
}

QString restoredBusinessPreferenceKey(const QString& businessId) {
    return QStringLiteral("tallymar_restored_business_") + businessId;
}

BusinessDevice DeviceNumbering::ensureLocalBusinessDevice(const QString& businessId,
                                                          const QString& deviceCode) {
    // Lookup and insert both use this normalised form, so " t2 " and "T2" meet the same row.
    const QString code = deviceCode.trimmed().toUpper();
    if (auto found = session_.selectFirstRow<BusinessDevice>(
            QStringLiteral("SELECT * FROM business_devices WHERE business_id = ? AND "
                           "device_code = ? LIMIT 1"),
            {businessId, code})) {
        // Written for an existing row too, since the preference may be unset or name another
        // device of the business.
        preferences_.setString(numberingDevicePreferenceKey(businessId), found->id());
        return *found;
    }
    const QString id = generateUuid();
    const QDateTime now = session_.clock().now();
    const QString pending = QStringLiteral("pending");
    session_.insert(BusinessDevicesCompanion::insert(
        {.businessId = businessId, .deviceCode = code, .createdAt = now},
        {.id = id, .syncStatus = pending}));
    // Comes after the insert, so an insert that throws leaves the remembered id as it was.
    preferences_.setString(numberingDevicePreferenceKey(businessId), id);
    return BusinessDevice(id, businessId, code, now, pending);
}

std::optional<BusinessDevice> DeviceNumbering::preferredBusinessDeviceForSync(
    const QString& businessId) {
    const QString remembered =
        preferences_.getString(numberingDevicePreferenceKey(businessId)).value_or(QString());
    if (!remembered.isEmpty()) {
        if (auto device = session_.selectFirstRow<BusinessDevice>(
                QStringLiteral("SELECT * FROM business_devices WHERE id = ? LIMIT 1"),
                {remembered})) {
            return device;
        }
    }
    // The rowid settles equal creation times, so the answer stays the same between calls; a
    // business without devices gives an empty optional.
    return session_.selectFirstRow<BusinessDevice>(
        QStringLiteral("SELECT * FROM business_devices WHERE business_id = ? "
                       "ORDER BY created_at ASC, rowid ASC LIMIT 1"),
        {businessId});
}
