/*
 * Stores staff accounts in the app database behind the StaffRepository interface. Apart from
 * create(), which gives an entity or fails, the calls that return a future answer nullopt when the
 * account is missing or does not fit the request.
 */
#pragma once

#include <memory>

#include "features/staff/domain/repositories/staff_repository.h"

/* A forward declaration is enough, because shared_ptr can be declared with an incomplete type;
   files that include this one are spared the database header. */
class AppDatabase;

class StaffRepositoryImpl : public StaffRepository {
public:
    explicit StaffRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<StaffEntity>> watchForBusiness(QString businessId,
                                                      bool includeInactive = false) override;
    QFuture<std::optional<StaffEntity>> getById(QString staffId) override;
    QFuture<std::optional<StaffEntity>> verifyPin(QString businessId, QString pin,
                                                  QString staffId) override;
    QFuture<StaffEntity> create(QString businessId, QString displayName, QString pin,
                                StaffRole role) override;
    QFuture<std::optional<StaffEntity>> updateProfile(QString businessId, QString displayName,
                                                      std::optional<QString> pin, StaffRole role,
                                                      QString staffId) override;
    QFuture<std::optional<StaffEntity>> setActive(QString businessId, bool isActive,
                                                  QString staffId) override;

private:
    std::shared_ptr<AppDatabase> db_;
};
