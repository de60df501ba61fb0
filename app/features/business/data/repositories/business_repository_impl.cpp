/*
 * Stores businesses through the DAOs and hands them out as entities. Each operation is a job given
 * to the database, which passes it a session and delivers the result as a future; watchAll returns
 * a stream instead. Both ways of creating a business clear leftover join rows, insert the row,
 * then add its starting data, all in one transaction. Later changes to a business go through
 * writeBusiness, which marks the row pending, and listWithUnsyncedRows finds businesses by that
 * same status.
 */
#include "features/business/data/repositories/business_repository_impl.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/business_dao.h"
#include "core/database/daos/category_dao.h"
#include "core/database/daos/customer_dao.h"
#include "core/database/daos/payment_method_dao.h"
#include "core/database/daos/staff_dao.h"
#include "core/database/startup_seed.h"
#include "core/database/sync_bookkeeping.h"
#include "core/database/unfinished_join_rows.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "core/utils/id_generator.h"
#include "core/utils/pin_hash.h"
#include "core/utils/sync_codes.h"
#include "features/business/data/mappers/business_mapper.h"
#include "features/business/domain/entities/business_entity_recovery.h"

namespace {

std::vector<BusinessEntity> entitiesOf(const std::vector<BusinessesData>& rows) {
    std::vector<BusinessEntity> out;
    out.reserve(rows.size());
    for (const BusinessesData& row : rows) out.push_back(BusinessesDataMapper::toEntity(row));
    return out;
}

// The fields a business's owner edits, the same for a new row and an update.
template <class Fields>
void setSettingsFields(Fields& f, const BusinessEntity& e) {
    // The insert and update companions are separate types with equally named members, hence the
    // template. Name, creation time, pairing code, recovery data and sync status are left out
    // because the two paths treat them differently. A new setting added here reaches both paths.
    f.logo = e.logo;
    f.phone = e.phone;
    f.address = e.address;
    f.currency = e.currency;
    f.blockSaleWhenOutOfStock = e.blockSaleWhenOutOfStock;
    f.discountEnabled = e.discountEnabled;
    f.allowCreditSales = e.allowCreditSales;
    f.discountMode = storedText(e.discountMode);
    f.discountValue = e.discountValue;
    f.taxPercent = e.taxPercent;
    f.serviceChargePercent = e.serviceChargePercent;
    f.minStockQuantityAlert = int64_t(e.minStockQuantityAlert);
    f.syncEnabled = e.syncEnabled;
}

// The new row: what the entity holds, with a fresh pairing code when it has none. The id
// is left to the insert; the recovery data and the sync status to their defaults.
BusinessesCompanion insertChangeSet(const BusinessEntity& e) {
    BusinessesCompanion::InsertFields f;
    setSettingsFields(f, e);
    // A code that comes with the entity is stored as it is, without a check for placeholders.
    f.syncCode = e.syncCode ? *e.syncCode : generateSyncCode();
    return BusinessesCompanion::insert({.name = e.name, .createdAt = e.createdAt}, f);
}

// Cash and Card, the category "General" unless one by that name exists, and the walk-in
// customer: each only when the business lacks it.
void writeStartingData(DbSession& s, const QString& businessId) {
    PaymentMethodDao::seedDefaultsForBusiness(s, businessId);
    bool hasGeneral = false;
    for (const Category& category : CategoryDao::listByBusiness(s, businessId)) {
        // Compares without case or outer spaces, so an existing " GENERAL " prevents a second
        // category.
        if (category.name().trimmed().toLower() == QLatin1String("general")) hasGeneral = true;
    }
    if (!hasGeneral) {
        CategoryDao::insertCategory(s,
                                    CategoriesCompanion::insert({.businessId = businessId,
                                                                 .name = QStringLiteral("General"),
                                                                 .createdAt = s.clock().now()}));
    }
    CustomerDao::seedWalkInForBusiness(s, businessId);
}

}  // namespace

BusinessRepositoryImpl::BusinessRepositoryImpl(std::shared_ptr<AppDatabase> db, AppConfig config)
    : db_(std::move(db)), config_(std::move(config)) {}

QFuture<std::optional<BusinessEntity>> BusinessRepositoryImpl::getById(QString id) {
    return db_->run([id](DbSession& s) -> std::optional<BusinessEntity> {
        if (auto row = BusinessDao::getById(s, id)) return BusinessesDataMapper::toEntity(*row);
        return std::nullopt;
    });
}

Stream<std::vector<BusinessEntity>> BusinessRepositoryImpl::watchAll() {
    // The mapping runs again on each list the DAO's stream delivers.
    return mapStream(db_->businessDao().watchAll(), &entitiesOf);
}

QFuture<std::vector<BusinessEntity>> BusinessRepositoryImpl::listAll() {
    return db_->run([](DbSession& s) { return entitiesOf(BusinessDao::all(s)); });
}

QFuture<QString> BusinessRepositoryImpl::create(BusinessEntity business) {
    const AppConfig config = config_;
    // One transaction, so that a failure part-way leaves no business without its payment
    // methods, category, walk-in customer or administrator.
    const PreferencesStore* preferences = &db_->preferences();
    return db_->transaction([business, config, preferences](DbSession& s) {
        // Must come before the insert and the count below, so that a business row removed here is
        // not taken for another existing business.
        unfinished_join_rows::removeLeftoverRows(s, *preferences);
        const QString id = BusinessDao::insertBusiness(s, insertChangeSet(business));
        writeStartingData(s, id);
        // The count includes the row just inserted. With one business already stored it is 2 and
        // the new one gets its administrator; for the very first it is 1 and none is made here,
        // since createFirstBusinessWithAdmin covers that case.
        if (BusinessDao::all(s).size() > 1) {
            ensureFallbackStaffForBusinessIfNeeded(s, id, /*force=*/false, config);
        }
        return id;
    });
}

QFuture<FirstBusinessSetupResult> BusinessRepositoryImpl::createFirstBusinessWithAdmin(
    QString adminDisplayName, BusinessEntity business, QString pin) {
    const PreferencesStore* preferences = &db_->preferences();
    return db_->transaction([adminDisplayName, business, pin, preferences](DbSession& s) {
        unfinished_join_rows::removeLeftoverRows(s, *preferences);
        const QString businessId = BusinessDao::insertBusiness(s, insertChangeSet(business));
        writeStartingData(s, businessId);
        // The salt is made fresh for this account and must be stored with the hash: without the
        // same salt a PIN entered later could not be hashed to the same value.
        const QString salt = generateUuid();
        const QString staffId = StaffDao::insertStaff(
            s, StaffUsersCompanion::insert({.businessId = businessId,
                                            .displayName = adminDisplayName.trimmed(),
                                            .role = QStringLiteral("admin"),
                                            .pinSalt = salt,
                                            .pinHash = hashPin(pin, salt),
                                            .createdAt = s.clock().now()}));
        // Reads the row back so that the result carries what was stored, including the active flag
        // that the insert leaves to its default. A missing row throws inside the transaction, so
        // the business is not kept without its administrator.
        const std::optional<StaffUser> admin = StaffDao::getById(s, staffId);
        if (!admin) throw StateError(QStringLiteral("Could not load created admin account."));
        return FirstBusinessSetupResult{
            businessId, StaffEntity{admin->id(), admin->businessId(), admin->displayName(),
                                    staffRoleFromStored(admin->role()), admin->isActive()}};
    });
}

namespace {

// Writes every field back and marks the row pending; see BusinessRepository::update.
void writeBusiness(DbSession& s, const BusinessEntity& e) {
    BusinessesCompanion::Fields f;
    f.id = e.id;
    f.name = e.name;
    setSettingsFields(f, e);
    // Three cases: a code in the entity is written as given; without one, a stored usable code
    // stays because the field is left unset; a missing or placeholder code is replaced by a new
    // one. When the row itself does not exist, no code is made.
    if (e.syncCode) {
        f.syncCode = *e.syncCode;
    } else {
        // A new code would unpair every other device of the business: keep the stored
        // one, and make one only for a business that has none yet.
        const std::optional<BusinessesData> stored = BusinessDao::getById(s, e.id);
        if (stored && isPlaceholderOrMissingSyncCode(stored->syncCode())) {
            f.syncCode = generateSyncCode();
        }
    }
    // Taken from the entity as given, so a caller that means to change something else must pass
    // the stored values along, as keepRecoveryCode does by starting from the row.
    f.recoveryCodeHash = e.recoveryCodeHash;
    f.recoveryCodeAcknowledgedAt = e.recoveryCodeAcknowledgedAt;
    f.createdAt = e.createdAt;
    // Set whatever the row's status was before, so that listWithUnsyncedRows reports the business
    // after each change.
    f.syncStatus = QStringLiteral("pending");
    BusinessDao::updateBusiness(s, BusinessesCompanion(f));
}

}  // namespace

QFuture<void> BusinessRepositoryImpl::update(BusinessEntity e) {
    // The lookup of the stored pairing code and the update that depends on it happen in one job.
    return db_->run([e](DbSession& s) { writeBusiness(s, e); });
}

QFuture<void> BusinessRepositoryImpl::saveSettings(BusinessEntity e, bool markTreePending) {
    return db_->run([e, markTreePending](DbSession& s) {
        // writeBusiness marks only the business's own row; the rows that belong to it need the
        // second call. The shared transaction keeps the two from being stored one without the
        // other.
        s.transaction([&] {
            writeBusiness(s, e);
            if (markTreePending) SyncBookkeeping::markBusinessTreePending(s, e.id);
        });
    });
}

QFuture<void> BusinessRepositoryImpl::keepRecoveryCode(QString id, QString hash, QDateTime at) {
    return db_->run([id, hash, at](DbSession& s) {
        s.transaction([&] {
            const std::optional<BusinessesData> row = BusinessDao::getById(s, id);
            if (!row) return;
            // Starts from the row as stored now, not from an entity the caller loaded earlier, so
            // settings saved in the meantime are not overwritten with old values.
            BusinessEntity kept = BusinessesDataMapper::toEntity(*row);
            kept.recoveryCodeHash = hash;
            writeBusiness(s, withRecoveryAcknowledged(kept, at));
        });
    });
}

QFuture<std::vector<BusinessEntity>> BusinessRepositoryImpl::listWithUnsyncedRows() {
    return db_->run([](DbSession& s) {
        // The table names come from the schema's own list, never from input. Sale lines and
        // payment splits belong to their business through their sale.
        QStringList owners;
        for (const QString& table : SyncBookkeeping::markableTables()) {
            // Asks SQLite whether the table has a business_id column. The answer picks the query
            // below, so a new table with that column needs no change here.
            const bool ownKey =
                s.selectInt(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE "
                                           "name = 'business_id'"),
                            {table}) > 0;
            // Tested by name first, because here the owning business is the row's own id.
            if (table == QLatin1String("businesses")) {
                owners << QStringLiteral("SELECT id FROM businesses WHERE sync_status IN (?1, ?2)");
            } else if (ownKey) {
                owners << QStringLiteral(
                              "SELECT business_id FROM \"%1\" WHERE sync_status IN "
                              "(?1, ?2)")
                              .arg(table);
            } else {
                // Reached by tables without business_id, which therefore must have a sale_id
                // column; otherwise the combined statement fails to prepare.
                owners << QStringLiteral(
                              "SELECT s.business_id FROM \"%1\" t JOIN sales s ON "
                              "s.id = t.sale_id WHERE t.sync_status IN (?1, ?2)")
                              .arg(table);
            }
        }
        // Joins one subquery per table, and UNION drops repeats, so a business with pending rows
        // in several tables appears once. The numbered parameters ?1 and ?2 are shared by all
        // subqueries, which is why two bound values are enough however many tables there are.
        const QString sql =
            QStringLiteral("SELECT * FROM businesses WHERE id IN (%1) ORDER BY rowid")
                .arg(owners.join(QStringLiteral(" UNION ")));
        const std::vector<SqliteValue> statuses = {syncStatusName(SyncStatus::pending),
                                                   syncStatusName(SyncStatus::failed)};
        return entitiesOf(s.selectRows<BusinessesData>(sql, statuses));
    });
}
