#pragma once

#include <QFuture>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/schema/rows/stock_adjustment.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The stock journal and the manual stock change.
class StockAdjustmentDao {
public:
    explicit StockAdjustmentDao(AppDatabase& db) : db_(db) {}

    // The 200 newest journal rows of the business.
    Stream<std::vector<StockAdjustment>> watchByBusiness(QString businessId);
    // The 500 newest journal rows of one product within the business.
    Stream<std::vector<StockAdjustment>> watchByProduct(QString businessId, QString productId);
    // Journals the change and moves the product's stock, in one transaction.
    // StateError "Product not found" / "Stock is not tracked for this item", ArgumentError
    // "Quantity must not be zero" / "Insufficient stock: have X, cannot remove Y", checked
    // in that order; a failure stores nothing.
    QFuture<void> applyAdjustment(QString businessId, std::optional<QString> note,
                                  QString productId, int64_t quantityDelta, QString reasonCode,
                                  std::optional<QString> userId);

    // One change per product of `lines` (product id, quantity delta) with the same reason, note
    // and staff member, in one job, each behind its own savepoint: the first that fails rolls
    // back alone and ends the run, the ones before it are committed. Returns how many went in
    // and the failure that stopped the next (none when all went in).
    struct Applied {
        int count = 0;
        std::exception_ptr failure;
    };
    QFuture<Applied> applyAdjustments(QString businessId, std::optional<QString> note,
                                      std::vector<std::pair<QString, int64_t>> lines,
                                      QString reasonCode, std::optional<QString> userId);

    static std::vector<StockAdjustment> listByBusiness(DbSession& s, const QString& businessId);
    static std::vector<StockAdjustment> listByProduct(DbSession& s, const QString& businessId,
                                                      const QString& productId);
    static void applyAdjustment(DbSession& s, const QString& businessId,
                                const std::optional<QString>& note, const QString& productId,
                                int64_t quantityDelta, const QString& reasonCode,
                                const std::optional<QString>& userId);

private:
    AppDatabase& db_;
};
