#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/database/kitchen_item_status.h"
#include "features/sales/domain/entities/sale_modes.h"

// The immutable records screens receive for stored sales; amounts in major units.
// Entities are told apart by identity, not compared by value.

struct SaleEntity {
    QString id;
    QString saleNumber;
    QString businessId;
    double totalAmount = 0;  // the subtotal
    double discountAmount = 0;
    double serviceChargeAmount = 0;
    double taxAmount = 0;
    double finalAmount = 0;
    QString paymentMethod;  // the payment summary text
    QDateTime createdAt;
    std::optional<QString> userId;
    std::optional<QDateTime> refundedAt;
    SaleType saleType = SaleType::cash;
    double paidAmount = 0;
    double balanceAmount = 0;
    SalePaymentStatus paymentStatus = SalePaymentStatus::paid;
    SaleOrderStatus orderStatus = SaleOrderStatus::closed;
    std::optional<QString> tableName;
};

struct SaleItemEntity {
    QString id;
    QString productId;
    int64_t quantity = 0;
    double price = 0;  // unit price
    double total = 0;
    KitchenItemStatus itemStatus = KitchenItemStatus::completed;
};

struct SalePaymentSplitEntity {
    QString id;
    QString methodName;
    double amount = 0;
};

// A payment of a second settling of a sale's balance, made on another till before the two
// heard of each other: not one of the sale's payments, kept for a person to look at.
struct SetAsidePaymentEntity {
    QString methodName;
    double amount = 0;
    QDateTime settledAt;
};

// A sale with its items and payment splits, as the sale detail shows it.
struct SaleDetailEntity {
    SaleEntity sale;
    std::vector<SaleItemEntity> items;
    std::vector<SalePaymentSplitEntity> payments;
    std::vector<SetAsidePaymentEntity> setAsidePayments;
};

// One payment split with the sale it belongs to.
struct PaymentTransactionLineEntity {
    QString splitId;
    QString saleId;
    QString saleNumber;
    QString methodName;
    double amount = 0;
    QDateTime createdAt;
    std::optional<QDateTime> refundedAt;
};
