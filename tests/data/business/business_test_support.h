/*
 * Writes business and staff rows straight through SQL and reads them back as short text or a yes
 * or no, so that tests can arrange and check accounts without a repository. Salts and staff ids
 * are built from the names passed in, which makes the rows predictable. One more helper builds an
 * entity in memory and touches no database.
 */
#pragma once

#include <QDateTime>

#include "core/utils/pin_hash.h"
#include "features/business/domain/entities/business_entity.h"
#include "support/backoffice_fixture.h"

namespace business_test {

// What the onboarding and the add-business screen hand over.
inline BusinessEntity formEntity(const QString& name) {
    BusinessEntity e;
    e.name = name;
    e.currency = QStringLiteral("EUR");
    e.minStockQuantityAlert = 10;
    e.createdAt = QDateTime::currentDateTime();
    return e;
}

inline void addBusiness(TestDb& t, const QString& id, int64_t createdAt) {
    t.exec("INSERT INTO businesses (id, name, created_at) VALUES (?, ?, ?)",
           {id, "Shop " + id, createdAt});
}

inline void addStaff(TestDb& t, const QString& business, const QString& name, const QString& role,
                     const QString& pin, int64_t createdAt, bool active = true) {
    // The salt is stored beside the hash made with it, because pinOpens reads it back to repeat
    // the hash. It differs by name, so Ann and Bob with the same PIN still hash different input.
    const QString salt = "salt-" + name;
    t.exec(
        "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
        "is_active, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {business + "-" + name, business, name, role, salt, hashPin(pin, salt),
         int64_t(active ? 1 : 0), createdAt});
}

// "name:role" of every staff row of the business, in name order.
inline QString staffOf(TestDb& t, const QString& business) {
    // group_concat over no rows gives NULL, which IFNULL turns into an empty string, so a business
    // without staff compares equal to "".
    return t.text(
        "SELECT IFNULL(group_concat(display_name || ':' || role, ','), '') FROM (SELECT * FROM "
        "staff_users WHERE business_id = ? ORDER BY display_name)",
        {business});
}

// True when the PIN opens the named account of the business.
inline bool pinOpens(TestDb& t, const QString& business, const QString& name, const QString& pin) {
    const QString salt =
        t.text("SELECT pin_salt FROM staff_users WHERE business_id = ? AND display_name = ?",
               {business, name});
    const QString hash =
        t.text("SELECT pin_hash FROM staff_users WHERE business_id = ? AND display_name = ?",
               {business, name});
    return hashPin(pin, salt) == hash;
}

}  // namespace business_test
