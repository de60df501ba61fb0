#pragma once

#include <QFuture>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/database/app_database.h"
#include "core/database/daos/sale_engine.h"
#include "core/database/daos/sale_queries.h"
#include "core/state/stream.h"

// The sale engine: sales with their payment splits and items, the stock they move and
// the journal of every move. Each write runs as one transaction on the database's
// worker; a failure rolls back all of it and reaches the future unchanged.
//
//   SaleDao dao(db);
//   dao.completeSale({.businessId = id, .lines = lines, .payments = payments,
//                     .itemStatus = KitchenItemStatus::completed, .userId = userId})
//       .then(widget, [](const QString& saleId) { ... });
class SaleDao {
public:
    // Every time the engine writes is the database's clock's "now".
    explicit SaleDao(AppDatabase& db);

    QFuture<QString> completeSale(CompleteSaleRequest request);
    QFuture<void> refundSale(QString businessId, QString saleId, std::optional<QString> userId);
    QFuture<void> clearBalance(QString businessId, std::vector<PaymentSplitDraft> payments,
                               QString saleId);

    QFuture<void> addItemsToOpenOrder(bool enforceStock, QString businessId,
                                      std::vector<SaleLineDraft> lines, QString saleId,
                                      std::optional<QString> userId);
    QFuture<void> updateOpenOrderItemQuantity(QString businessId, QString itemId, int64_t quantity,
                                              QString saleId, std::optional<QString> userId);
    QFuture<void> removeOpenOrderItem(QString businessId, QString itemId, QString saleId,
                                      std::optional<QString> userId);
    QFuture<void> closeOpenOrder(QString businessId, std::vector<PaymentSplitDraft> payments,
                                 QString saleId);
    // Opens no transaction: the cloud sync calls it after a pull as a read and a write.
    QFuture<bool> reconcileOpenOrderTotals(QString businessId, QString saleId);

    QFuture<std::optional<Sale>> getById(QString saleId);
    QFuture<std::vector<SaleItem>> itemsForSale(QString saleId);
    // The sale, its items and its payment splits in one job.
    QFuture<std::optional<SaleDetailRecord>> saleDetail(QString saleId);
    QFuture<std::vector<SalePaymentSplit>> paymentSplitsForSale(QString saleId);
    // The business's closed sales, again whenever `sales` changes.
    Stream<std::vector<Sale>> watchByBusiness(QString businessId);
    QFuture<std::vector<Sale>> listSalesFiltered(QString businessId, SaleFilterArgs filter = {});
    QFuture<std::vector<SaleListRow>> listSaleRowsFiltered(QString businessId,
                                                           SaleFilterArgs filter = {});
    // The same rows, each turned into a T by `map` on the worker: the list reaches the caller
    // without a copy of it on the way.
    template <class T, class Map>
    QFuture<std::vector<T>> mapSaleRowsFiltered(QString businessId, SaleFilterArgs filter,
                                                Map map) {
        return db_.run([businessId, filter, map](DbSession& s) {
            // A screen reads its period again after every change: room for the rows of the
            // list read last spares growing the list as it fills, which moves every row read
            // so far each time.
            thread_local size_t rowsReadLast = 0;
            std::vector<T> out;
            out.reserve(rowsReadLast + rowsReadLast / 16);
            // Each T is made in its place in the list, not made and then moved there.
            struct MadeInPlace {
                const Map& map;
                SaleListRow& row;
                operator T() const { return map(std::move(row)); }
            };
            SaleQueries(s).forEachSaleListRow(
                businessId, filter,
                [&](SaleListRow&& row) {
                    out.emplace_back(MadeInPlace{map, row});
                },
                [&](size_t last) { std::reverse(out.end() - std::ptrdiff_t(last), out.end()); });
            rowsReadLast = out.size();
            // A day read after a year must not keep the year's room.
            if (out.capacity() > 2 * out.size() + 256) out.shrink_to_fit();
            return out;
        });
    }
    QFuture<std::vector<SaleSplitRecord>> listPaymentTransactionLines(
        QString businessId, PaymentLineFilterArgs filter = {});

private:
    // Runs the body with an engine on the worker, inside one transaction.
    template <class F>
    auto write(F body) {
        PreferencesStore* preferences = &db_.preferences();
        return db_.transaction([preferences, body = std::move(body)](DbSession& session) mutable {
            SaleEngine engine(session, *preferences);
            return body(engine);
        });
    }

    AppDatabase& db_;
};
