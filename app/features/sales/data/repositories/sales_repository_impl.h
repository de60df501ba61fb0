/*
 * Declares the sales repository that the domain layer sees as SalesRepository. Its methods are
 * asynchronous: one read is a stream that can deliver again, the other reads and the writes return
 * a future. They share just the DAO and the kitchen flag, both set at construction, so no call has
 * to come before another on the object itself.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/daos/sale_dao.h"
#include "features/sales/domain/repositories/sales_repository.h"

// The sales repository over the database's sale engine. With the kitchen flag on, the
// items of ordinary sales go to the kitchen as "new"; off (as the app makes it), they
// are written "completed".
class SalesRepositoryImpl : public SalesRepository {
public:
    // The DAO is built from db here; the flag can't be changed afterwards, so another setting
    // needs another repository.
    SalesRepositoryImpl(AppDatabase& db, bool kitchenEnabled);

    Stream<std::vector<SaleEntity>> watchSalesForBusiness(QString businessId) override;
    QFuture<std::vector<SaleEntity>> listSalesFiltered(QString businessId,
                                                       SaleListFilter filter) override;
    // Empty when there is no such sale, as is getSaleDetail.
    QFuture<std::optional<SaleEntity>> getSaleById(QString saleId) override;
    QFuture<std::vector<SaleItemEntity>> getItemsForSale(QString saleId) override;
    QFuture<std::optional<SaleDetailEntity>> getSaleDetail(QString saleId) override;
    QFuture<std::vector<SalePaymentSplitEntity>> getPaymentSplitsForSale(QString saleId) override;
    QFuture<std::vector<PaymentTransactionLineEntity>> listPaymentTransactionLines(
        QString businessId, SaleListFilter filter) override;

    // The one method that reads the kitchen flag.
    QFuture<QString> completeSale(CompleteSaleInput sale) override;
    // Items of open orders start as new even with the kitchen flag off.
    QFuture<QString> createOpenOrder(OpenOrderInput order) override;
    QFuture<void> addItemsToOpenOrder(bool enforceStock, QString businessId,
                                      std::vector<CartLine> lines, QString saleId,
                                      std::optional<QString> userId) override;
    QFuture<void> clearBalance(QString businessId, std::vector<SalePaymentSplitInput> payments,
                               QString saleId) override;
    QFuture<void> closeOpenOrder(QString businessId, std::vector<SalePaymentSplitInput> payments,
                                 QString saleId) override;
    QFuture<void> refundSale(QString businessId, QString saleId,
                             std::optional<QString> userId) override;
    QFuture<void> updateOpenOrderItemQuantity(QString businessId, QString itemId, int64_t quantity,
                                              QString saleId,
                                              std::optional<QString> userId) override;
    QFuture<void> removeOpenOrderItem(QString businessId, QString itemId, QString saleId,
                                      std::optional<QString> userId) override;

private:
    // Every read and write of this class goes through it.
    SaleDao dao_;
    bool kitchenEnabled_;
};
