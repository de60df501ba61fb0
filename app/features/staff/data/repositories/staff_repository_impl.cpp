/*
 * Keeps staff accounts in the app database and hands them out as entities, without salt or PIN
 * digest. The calls on a single account pass a lambda to db_->run() and answer with a future,
 * while watchForBusiness() maps the DAO's stream. The two updates share one pattern: read the row,
 * check its business, change a full copy of its fields, write it and read it back. A missing
 * account, or one of another business where a business is given, comes back as nullopt and not as
 * an error.
 */
#include "features/staff/data/repositories/staff_repository_impl.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/staff_dao.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "core/utils/id_generator.h"
#include "core/utils/pin_hash.h"
#include "features/staff/data/mappers/staff_mapper.h"

namespace {
// Lets the result of a read-back pass straight through, with a row that is gone staying nullopt.
std::optional<StaffEntity> entityOf(const std::optional<StaffUser>& row) {
    if (!row) return std::nullopt;
    return StaffRowMapping::toEntity(*row);
}

// Every stored column of the row, for a whole-row replacement that changes some of them.
StaffUsersCompanion::Fields storedFields(const StaffUser& row) {
    StaffUsersCompanion::Fields f;
    f.id = row.id();
    f.businessId = row.businessId();
    f.displayName = row.displayName();
    f.role = row.role();
    f.pinSalt = row.pinSalt();
    f.pinHash = row.pinHash();
    f.isActive = row.isActive();
    f.createdAt = row.createdAt();
    return f;
}
}  // namespace

StaffRepositoryImpl::StaffRepositoryImpl(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

Stream<std::vector<StaffEntity>> StaffRepositoryImpl::watchForBusiness(QString businessId,
                                                                       bool includeInactive) {
    return mapStream(db_->staffDao().watchByBusiness(std::move(businessId)),
                     [includeInactive](const std::vector<StaffUser>& rows) {
                         std::vector<StaffEntity> out;
                         for (const StaffUser& row : rows) {
                             // The filter runs on each list the stream delivers, so an account
                             // switched off is missing from the next one; the order stays that of
                             // the DAO.
                             if (includeInactive || row.isActive()) {
                                 out.push_back(StaffRowMapping::toEntity(row));
                             }
                         }
                         return out;
                     });
}

QFuture<std::optional<StaffEntity>> StaffRepositoryImpl::getById(QString staffId) {
    return db_->run([staffId](DbSession& s) -> std::optional<StaffEntity> {
        auto row = StaffDao::getById(s, staffId);
        // To the caller an inactive account looks the same as an unknown one. The two update
        // methods skip this check, so such an account can still be edited and switched on again.
        if (!row || !row->isActive()) return std::nullopt;
        return StaffRowMapping::toEntity(*row);
    });
}

QFuture<std::optional<StaffEntity>> StaffRepositoryImpl::verifyPin(QString businessId, QString pin,
                                                                   QString staffId) {
    return db_->run([businessId, pin, staffId](DbSession& s) -> std::optional<StaffEntity> {
        // An unknown id, another business, an inactive account and a wrong PIN all give the same
        // nullopt. The PIN is hashed with the row's own salt, because the stored digest was made
        // with it.
        auto row = StaffDao::getById(s, staffId);
        if (!row || row->businessId() != businessId || !row->isActive()) return std::nullopt;
        if (hashPin(pin, row->pinSalt()) != row->pinHash()) return std::nullopt;
        return StaffRowMapping::toEntity(*row);
    });
}

QFuture<StaffEntity> StaffRepositoryImpl::create(QString businessId, QString displayName,
                                                 QString pin, StaffRole role) {
    return db_->run([businessId, displayName, pin, role](DbSession& s) {
        // A new salt for each account makes equal PINs give different digests.
        const QString salt = generateUuid();
        StaffUsersCompanion::InsertFields extra;
        extra.id = generateUuid();
        const QString id = StaffDao::insertStaff(
            s, StaffUsersCompanion::insert({.businessId = businessId,
                                            .displayName = displayName.trimmed(),
                                            .role = staffRoleName(role),
                                            .pinSalt = salt,
                                            .pinHash = hashPin(pin, salt),
                                            .createdAt = s.clock().now()},
                                           std::move(extra)));
        // Read back so that the caller gets the account as stored, with the name trimmed and the
        // role put through its stored name.
        auto row = StaffDao::getById(s, id);
        if (!row) throw StateError(QStringLiteral("Staff member not found after insert"));
        return StaffRowMapping::toEntity(*row);
    });
}

QFuture<std::optional<StaffEntity>> StaffRepositoryImpl::updateProfile(QString businessId,
                                                                       QString displayName,
                                                                       std::optional<QString> pin,
                                                                       StaffRole role,
                                                                       QString staffId) {
    return db_->run(
        [businessId, displayName, pin, role, staffId](DbSession& s) -> std::optional<StaffEntity> {
            auto row = StaffDao::getById(s, staffId);
            if (!row || row->businessId() != businessId) return std::nullopt;
            // Starting from the stored values writes createdAt and isActive back unchanged, and
            // without a new PIN the salt and digest too.
            StaffUsersCompanion::Fields f = storedFields(*row);
            f.displayName = displayName.trimmed();
            f.role = staffRoleName(role);
            // nullopt and a blank PIN both keep the old one. Salt and digest must change together,
            // as verifyPin() hashes with the stored salt: a new salt alone would make the PIN
            // fail.
            if (pin && !pin->trimmed().isEmpty()) {
                const QString salt = generateUuid();
                f.pinSalt = salt;
                f.pinHash = hashPin(pin->trimmed(), salt);
            }
            StaffDao::updateStaff(s, StaffUsersCompanion(std::move(f)));
            return entityOf(StaffDao::getById(s, staffId));
        });
}

QFuture<std::optional<StaffEntity>> StaffRepositoryImpl::setActive(QString businessId,
                                                                   bool isActive, QString staffId) {
    return db_->run([businessId, isActive, staffId](DbSession& s) -> std::optional<StaffEntity> {
        auto row = StaffDao::getById(s, staffId);
        if (!row || row->businessId() != businessId) return std::nullopt;
        StaffUsersCompanion::Fields f = storedFields(*row);
        f.isActive = isActive;
        StaffDao::updateStaff(s, StaffUsersCompanion(std::move(f)));
        return entityOf(StaffDao::getById(s, staffId));
    });
}
