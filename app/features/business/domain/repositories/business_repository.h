#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/business/domain/entities/first_business_setup_result.h"

// The businesses and the starting data each new one gets. No operation deletes one.
class BusinessRepository {
public:
    virtual ~BusinessRepository() = default;

    virtual QFuture<std::optional<BusinessEntity>> getById(QString id) = 0;
    // Every business in storage order, now and after every change.
    virtual Stream<std::vector<BusinessEntity>> watchAll() = 0;
    virtual QFuture<std::vector<BusinessEntity>> listAll() = 0;
    // A further business with Cash and Card, "General" and the walk-in customer; when other
    // businesses exist it also gets an administrator copied from one of them. One
    // transaction: a failure leaves nothing of it. The entity's id, recovery digest and
    // acknowledgement are not used.
    virtual QFuture<QString> create(BusinessEntity business) = 0;
    // The first business, its starting data and its administrator (name trimmed, PIN as
    // given) in one transaction: a failure leaves nothing of it.
    virtual QFuture<FirstBusinessSetupResult> createFirstBusinessWithAdmin(QString adminDisplayName,
                                                                           BusinessEntity business,
                                                                           QString pin) = 0;
    // Writes every field back and marks the row pending. An entity without a pairing code
    // keeps the stored one (other devices are paired by it); only a business that has
    // none yet gets a new code.
    virtual QFuture<void> update(BusinessEntity business) = 0;
    // The settings as update writes them and, for a business whose online sync was just
    // switched on, every row of it marked pending, in one transaction: sync is never on with
    // the business's older rows left out.
    virtual QFuture<void> saveSettings(BusinessEntity business, bool markTreePending) = 0;
    // The business as stored now gets the recovery code's digest, acknowledged at `at`;
    // nothing when it is gone. One job, so no other write falls between the read and it.
    virtual QFuture<void> keepRecoveryCode(QString id, QString hash, QDateTime at) = 0;
    // The businesses, in storage order, with rows no sync has taken to the server yet
    // (pending or failed, deletions included). A business with online sync off counts too:
    // its data exists on this device only.
    virtual QFuture<std::vector<BusinessEntity>> listWithUnsyncedRows() = 0;
};
