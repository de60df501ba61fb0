#pragma once

#include <QFuture>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/sales/domain/entities/cart_line.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/entities/sale_payment_split_input.h"
#include "features/sales/domain/entities/sale_requests.h"
#include "features/sales/domain/sale_list_filter.h"

// How screens sell, refund, settle balances, edit open orders and read sales. Every
// rule and message belongs to the sale engine; errors arrive in the futures unchanged.
class SalesRepository {
public:
    virtual ~SalesRepository() = default;

    virtual Stream<std::vector<SaleEntity>> watchSalesForBusiness(QString businessId) = 0;
    // Uses the filter's from, to, userId, refunded, paymentStatuses and customerId.
    virtual QFuture<std::vector<SaleEntity>> listSalesFiltered(QString businessId,
                                                               SaleListFilter filter) = 0;
    virtual QFuture<std::optional<SaleEntity>> getSaleById(QString saleId) = 0;
    virtual QFuture<std::vector<SaleItemEntity>> getItemsForSale(QString saleId) = 0;
    // The sale, its items and its payment splits read together; none when it is missing.
    virtual QFuture<std::optional<SaleDetailEntity>> getSaleDetail(QString saleId) = 0;
    virtual QFuture<std::vector<SalePaymentSplitEntity>> getPaymentSplitsForSale(
        QString saleId) = 0;
    // Uses the filter's from, to, paymentMethodName, userId and refunded.
    virtual QFuture<std::vector<PaymentTransactionLineEntity>> listPaymentTransactionLines(
        QString businessId, SaleListFilter filter) = 0;

    // Returns the new sale's id.
    virtual QFuture<QString> completeSale(CompleteSaleInput sale) = 0;
    // Returns the new order's id.
    virtual QFuture<QString> createOpenOrder(OpenOrderInput order) = 0;
    virtual QFuture<void> addItemsToOpenOrder(bool enforceStock, QString businessId,
                                              std::vector<CartLine> lines, QString saleId,
                                              std::optional<QString> userId) = 0;
    virtual QFuture<void> clearBalance(QString businessId,
                                       std::vector<SalePaymentSplitInput> payments,
                                       QString saleId) = 0;
    virtual QFuture<void> closeOpenOrder(QString businessId,
                                         std::vector<SalePaymentSplitInput> payments,
                                         QString saleId) = 0;
    virtual QFuture<void> refundSale(QString businessId, QString saleId,
                                     std::optional<QString> userId) = 0;
    virtual QFuture<void> updateOpenOrderItemQuantity(QString businessId, QString itemId,
                                                      int64_t quantity, QString saleId,
                                                      std::optional<QString> userId) = 0;
    virtual QFuture<void> removeOpenOrderItem(QString businessId, QString itemId, QString saleId,
                                              std::optional<QString> userId) = 0;
};
