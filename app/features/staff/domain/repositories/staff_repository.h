#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/staff/domain/entities/staff_entity.h"

// Staff accounts of a business and their PINs. Accounts are never deleted, only switched
// inactive.
class StaffRepository {
public:
    virtual ~StaffRepository() = default;

    // Ordered by display name; inactive accounts only when asked for.
    virtual Stream<std::vector<StaffEntity>> watchForBusiness(QString businessId,
                                                              bool includeInactive = false) = 0;
    // None when there is no such account or it is inactive.
    virtual QFuture<std::optional<StaffEntity>> getById(QString staffId) = 0;
    // The account when the PIN is its PIN and it is active and of that business; none in
    // every other case, and the caller cannot tell which.
    virtual QFuture<std::optional<StaffEntity>> verifyPin(QString businessId, QString pin,
                                                          QString staffId) = 0;
    virtual QFuture<StaffEntity> create(QString businessId, QString displayName, QString pin,
                                        StaffRole role) = 0;
    // None for a missing account or one of another business. A PIN that is none or blank
    // keeps the stored one.
    virtual QFuture<std::optional<StaffEntity>> updateProfile(QString businessId,
                                                              QString displayName,
                                                              std::optional<QString> pin,
                                                              StaffRole role, QString staffId) = 0;
    virtual QFuture<std::optional<StaffEntity>> setActive(QString businessId, bool isActive,
                                                          QString staffId) = 0;
};
