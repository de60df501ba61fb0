#pragma once

#include "core/database/app_database.h"
#include "features/sales/domain/services/stored_sale_loader.h"

// The stored sale read inside one job of the database, which must outlive it.
class StoredSaleLoaderImpl : public StoredSaleLoader {
public:
    explicit StoredSaleLoaderImpl(AppDatabase& db) : db_(db) {}

    QFuture<std::optional<StoredSale>> loadStoredSale(QString businessId, QString saleId) override;

    // The same read inside a running job.
    static std::optional<StoredSale> read(DbSession& s, const QString& businessId,
                                          const QString& saleId);

private:
    AppDatabase& db_;
};
