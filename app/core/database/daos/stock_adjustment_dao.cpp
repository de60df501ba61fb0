/*
 * Changes a product's stock by hand and keeps a journal row for each change. The session-level
 * applyAdjustment does the work: it checks the product and the quantity, then writes the journal
 * row and the new stock together. The single-change job calls it once, and the batch job calls it
 * per line inside one outer transaction. The lists read the journal back, and the watches run
 * those same lists.
 */
#include "core/database/daos/stock_adjustment_dao.h"

#include <QDateTime>

#include "core/database/app_database.h"
#include "core/database/daos/product_dao.h"
#include "core/database/schema/companions/products_companion.h"
#include "core/database/schema/companions/stock_adjustments_companion.h"
#include "core/errors/app_exception.h"

std::vector<StockAdjustment> StockAdjustmentDao::listByBusiness(DbSession& s,
                                                                const QString& businessId) {
    // Times run newest first, but rows sharing a created_at come lowest rowid first.
    return s.selectRows<StockAdjustment>(
        QStringLiteral("SELECT * FROM stock_adjustments WHERE business_id = ? "
                       "ORDER BY created_at DESC, rowid ASC LIMIT 200"),
        {businessId});
}

std::vector<StockAdjustment> StockAdjustmentDao::listByProduct(DbSession& s,
                                                               const QString& businessId,
                                                               const QString& productId) {
    // Both ids must match, so a product id paired with another business's id gives an empty list.
    return s.selectRows<StockAdjustment>(
        QStringLiteral("SELECT * FROM stock_adjustments WHERE business_id = ? AND product_id = ? "
                       "ORDER BY created_at DESC, rowid ASC LIMIT 500"),
        {businessId, productId});
}

void StockAdjustmentDao::applyAdjustment(DbSession& s, const QString& businessId,
                                         const std::optional<QString>& note,
                                         const QString& productId, int64_t quantityDelta,
                                         const QString& reasonCode,
                                         const std::optional<QString>& userId) {
    // A throw anywhere in this block undoes both writes, so the journal and the stock cannot drift
    // apart. Called from applyAdjustments, it nests inside that transaction.
    s.transaction([&] {
        const auto product = ProductDao::getById(s, productId);
        // A product of another business gets the same error as a missing one, so the caller cannot
        // tell that the id exists elsewhere.
        if (!product || product->businessId() != businessId) {
            throw StateError(QStringLiteral("Product not found"));
        }
        if (!product->tracksStock() || product->isService()) {
            throw StateError(QStringLiteral("Stock is not tracked for this item"));
        }
        if (quantityDelta == 0) throw ArgumentError(QStringLiteral("Quantity must not be zero"));
        const int64_t current = product->stockQty();
        const int64_t newStock = current + quantityDelta;
        // Only a removal is held against the stock: sales may already have taken it below
        // zero, and a delivery must still be recordable then.
        if (quantityDelta < 0 && newStock < 0) {
            // With 3 in stock and a delta of -5, newStock is -2 and the message reads "have 3,
            // cannot remove 5". With -4 in stock, a delta of 3 passes and leaves -1.
            throw ArgumentError(QStringLiteral("Insufficient stock: have %1, cannot remove %2")
                                    .arg(current)
                                    .arg(-quantityDelta));
        }
        // One clock reading serves both the journal row and the product's updatedAt, so the two
        // match exactly.
        const QDateTime now = s.clock().now();
        StockAdjustmentsCompanion::InsertFields extra;
        extra.note = note;
        extra.userId = userId;
        s.insert(StockAdjustmentsCompanion::insert({.businessId = businessId,
                                                    .productId = productId,
                                                    .quantityDelta = quantityDelta,
                                                    .reasonCode = reasonCode,
                                                    .createdAt = now},
                                                   std::move(extra)));
        ProductsCompanion::Fields stock;
        stock.stockQty = newStock;
        stock.updatedAt = now;
        stock.syncStatus = QStringLiteral("pending");
        // The id alone is enough here, since the business was compared above in the same
        // transaction.
        s.update(ProductsCompanion(std::move(stock)), QStringLiteral("id = ?"), {productId});
    });
}

Stream<std::vector<StockAdjustment>> StockAdjustmentDao::watchByBusiness(QString businessId) {
    return db_.watch({QStringLiteral("stock_adjustments")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

Stream<std::vector<StockAdjustment>> StockAdjustmentDao::watchByProduct(QString businessId,
                                                                        QString productId) {
    return db_.watch({QStringLiteral("stock_adjustments")}, [businessId, productId](DbSession& s) {
        return listByProduct(s, businessId, productId);
    });
}

QFuture<void> StockAdjustmentDao::applyAdjustment(QString businessId, std::optional<QString> note,
                                                  QString productId, int64_t quantityDelta,
                                                  QString reasonCode,
                                                  std::optional<QString> userId) {
    return db_.run([=](DbSession& s) {
        applyAdjustment(s, businessId, note, productId, quantityDelta, reasonCode, userId);
    });
}

QFuture<StockAdjustmentDao::Applied> StockAdjustmentDao::applyAdjustments(
    QString businessId, std::optional<QString> note, std::vector<std::pair<QString, int64_t>> lines,
    QString reasonCode, std::optional<QString> userId) {
    return db_.transaction([=](DbSession& s) {
        Applied applied;
        for (const auto& [productId, delta] : lines) {
            try {
                // Each line reads the stock left by the ones before it: with 5 in stock, two lines
                // of -3 for one product store the first and fail the second with "have 2, cannot
                // remove 3".
                applyAdjustment(s, businessId, note, productId, delta, reasonCode, userId);
            } catch (...) {
                // When SQLite ended the transaction itself (a full disk), nothing stays.
                if (s.transactionLost()) throw;
                // Kept in the result instead of thrown, because an exception leaving this lambda
                // would roll back the earlier lines too. Deltas of 4, 0 and 2 give a count of 1
                // and the zero-quantity error; the third line is not tried.
                applied.failure = std::current_exception();
                break;
            }
            // Reached only after a success, so on failure count is also the index in `lines` of
            // the one that failed.
            ++applied.count;
        }
        return applied;
    });
}
