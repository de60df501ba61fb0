/*
 * Gives a business without staff its first administrator, copied from another business or built
 * from the configured PIN. The DbSession functions do the work on a running session; the
 * AppDatabase overloads queue them as a job and return its future. The seeding entry point passes
 * through to the loop over all businesses.
 */
#include "core/database/startup_seed.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

#include "core/database/app_database.h"
#include "core/database/daos/business_dao.h"
#include "core/database/daos/staff_dao.h"
#include "core/utils/id_generator.h"
#include "core/utils/pin_hash.h"

namespace {

// The earliest-created administrator (by name order among equals) of the
// earliest-created other business that has one.
std::optional<StaffUser> _findTemplateAdmin(DbSession& s, const QString& businessId) {
    std::vector<BusinessesData> businesses = BusinessDao::all(s);
    // A single row is taken to be the business itself, so there is nothing to copy from.
    if (businesses.size() <= 1) return std::nullopt;
    std::erase_if(businesses, [&](const BusinessesData& b) { return b.id() == businessId; });
    // Stable, so businesses created at the same moment keep the order the query gave them.
    std::stable_sort(businesses.begin(), businesses.end(),
                     [](const BusinessesData& a, const BusinessesData& b) {
                         return a.createdAt() < b.createdAt();
                     });
    for (const BusinessesData& business : businesses) {
        std::vector<StaffUser> admins = StaffDao::listByBusiness(s, business.id());
        std::erase_if(admins,
                      [](const StaffUser& u) { return u.role() != QLatin1String("admin"); });
        std::stable_sort(admins.begin(), admins.end(), [](const StaffUser& a, const StaffUser& b) {
            return a.createdAt() < b.createdAt();
        });
        // A business whose staff includes no administrator is passed over and the next oldest is
        // tried.
        if (!admins.empty()) return admins.front();
    }
    return std::nullopt;
}

}  // namespace

void ensureFallbackStaffForBusinessIfNeeded(DbSession& s, const QString& businessId, bool force,
                                            const AppConfig& config) {
    // This check makes repeated runs harmless: once a business has a staff row, later calls return
    // here.
    if (!StaffDao::listByBusiness(s, businessId).empty()) return;
    const QDateTime now = s.clock().now();
    if (const std::optional<StaffUser> admin = _findTemplateAdmin(s, businessId)) {
        StaffDao::insertStaff(s, StaffUsersCompanion::insert({.businessId = businessId,
                                                              .displayName = admin->displayName(),
                                                              .role = admin->role(),
                                                              .pinSalt = admin->pinSalt(),
                                                              .pinHash = admin->pinHash(),
                                                              .createdAt = now}));
        return;
    }
    // Reached when no other business offers an administrator. One business without force gets
    // nothing; the same one with force, or two businesses that both lack an administrator, leads
    // to an "Owner" row.
    const int64_t businesses = s.selectInt(QStringLiteral("SELECT COUNT(*) FROM businesses"));
    if (businesses != 1 || force) {
        // Each "Owner" gets a new salt, so the same fallback PIN gives a different digest each
        // time.
        const QString salt = generateUuid();
        StaffDao::insertStaff(
            s, StaffUsersCompanion::insert({.businessId = businessId,
                                            .displayName = QStringLiteral("Owner"),
                                            .role = QStringLiteral("admin"),
                                            .pinSalt = salt,
                                            .pinHash = hashPin(config.fallbackAdminPin, salt),
                                            .createdAt = now}));
    }
}

void ensureLegacyStaffAccounts(DbSession& s, const AppConfig& config) {
    // Earlier inserts affect later turns. With two businesses and no staff, the first gets "Owner"
    // and the second then finds that administrator and copies it, salt and digest included.
    for (const BusinessesData& business : BusinessDao::all(s)) {
        ensureFallbackStaffForBusinessIfNeeded(s, business.id(), /*force=*/true, config);
    }
}

QFuture<void> ensureFallbackStaffForBusinessIfNeeded(AppDatabase& db, QString businessId,
                                                     bool force, AppConfig config) {
    // The job captures its own copies of the arguments, because it may run after this call has
    // returned. Inside it, the DbSession argument selects the overload that does the work.
    return db.run([businessId, force, config](DbSession& s) {
        ensureFallbackStaffForBusinessIfNeeded(s, businessId, force, config);
    });
}

QFuture<void> ensureLegacyStaffAccounts(AppDatabase& db, AppConfig config) {
    return db.run([config](DbSession& s) { ensureLegacyStaffAccounts(s, config); });
}

QFuture<void> seedDatabaseIfEmpty(AppDatabase& db, AppConfig config) {
    return ensureLegacyStaffAccounts(db, std::move(config));
}
