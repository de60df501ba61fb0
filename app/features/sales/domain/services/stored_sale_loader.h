#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "features/sales/domain/entities/stored_sale.h"

// Reads a stored sale with its items, payment splits, product names and cashier as one
// database job. Errors arrive in the future.
class StoredSaleLoader {
public:
    virtual ~StoredSaleLoader() = default;
    // None when there is no such sale or it belongs to another business.
    virtual QFuture<std::optional<StoredSale>> loadStoredSale(QString businessId,
                                                              QString saleId) = 0;
};
