/*
 * Declares the database-backed business repository. Its methods follow the interface's contracts
 * and return futures or a stream, so callers wait for results instead of reading them directly.
 */
#pragma once

#include <memory>

#include "core/config/app_config.h"
#include "features/business/domain/repositories/business_repository.h"

// A forward declaration is enough for the shared_ptr member and keeps the database headers out of
// the files that include this one.
class AppDatabase;

class BusinessRepositoryImpl : public BusinessRepository {
public:
    // The configuration gives the start-up seed's fallback PIN for a further business
    // that has no administrator to copy.
    explicit BusinessRepositoryImpl(std::shared_ptr<AppDatabase> db, AppConfig config);

    QFuture<std::optional<BusinessEntity>> getById(QString id) override;
    Stream<std::vector<BusinessEntity>> watchAll() override;
    QFuture<std::vector<BusinessEntity>> listAll() override;
    QFuture<QString> create(BusinessEntity business) override;
    QFuture<FirstBusinessSetupResult> createFirstBusinessWithAdmin(QString adminDisplayName,
                                                                   BusinessEntity business,
                                                                   QString pin) override;
    QFuture<void> update(BusinessEntity business) override;
    QFuture<void> saveSettings(BusinessEntity business, bool markTreePending) override;
    QFuture<void> keepRecoveryCode(QString id, QString hash, QDateTime at) override;
    QFuture<std::vector<BusinessEntity>> listWithUnsyncedRows() override;

private:
    // Shared ownership: the database lives at least as long as this repository.
    std::shared_ptr<AppDatabase> db_;
    // Used by create alone, which copies it into its job.
    AppConfig config_;
};
