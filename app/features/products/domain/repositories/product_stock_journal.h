#pragma once

#include <QFuture>
#include <QString>
#include <cstdint>
#include <optional>

// What the catalogue writes to the stock journal: the opening stock of a new product and the
// stock of imported rows. The inventory feature's repository is one; the catalogue reaches it
// through productStockJournalProvider, since the inventory's screens show products and so sit
// above the catalogue.
class ProductStockJournal {
public:
    virtual ~ProductStockJournal() = default;
    // Journals the change and moves the stock in one transaction (see StockAdjustmentDao).
    virtual QFuture<void> apply(QString businessId, std::optional<QString> note, QString productId,
                                int64_t quantityDelta, QString reasonCode,
                                std::optional<QString> userId = std::nullopt) = 0;
};
