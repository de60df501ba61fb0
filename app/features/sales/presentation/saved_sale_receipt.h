#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

#include "features/business/domain/entities/business_entity.h"

class QWidget;

// The stored sale as the receipt needs it.
struct SavedSaleRecord {
    QString id;
    QString saleNumber;
    QString businessId;
    double discountAmount = 0;
    double serviceChargeAmount = 0;
    double taxAmount = 0;
    QString paymentMethod;
    QDateTime createdAt;
    std::optional<QString> userId;
    std::optional<QDateTime> refundedAt;
    double paidAmount = 0;
    double balanceAmount = 0;
};

struct SavedSaleItem {
    QString productId;
    int quantity = 0;
    double price = 0;
    double total = 0;
};

struct SavedSalePayment {
    QString methodName;
    double amount = 0;
};

// What the saved-sale receipt reads: the sales, product and staff repositories behind
// one narrow interface. Failures travel in the futures.
class SavedSaleSource {
public:
    virtual ~SavedSaleSource() = default;
    virtual QFuture<std::optional<SavedSaleRecord>> getSaleById(const QString& saleId) = 0;
    virtual QFuture<QList<SavedSaleItem>> getItemsForSale(const QString& saleId) = 0;
    // In the order of the lines' ids.
    virtual QFuture<QList<SavedSalePayment>> getPaymentSplitsForSale(const QString& saleId) = 0;
    // The product's name, none when no product has that id any more.
    virtual QFuture<std::optional<QString>> getProductName(const QString& productId) = 0;
    // The display name of an active staff member, none otherwise.
    virtual QFuture<std::optional<QString>> getActiveStaffDisplayName(const QString& staffId) = 0;
};

// Rebuilds the receipt of a stored sale and shows it in the receipt sheet; completes when
// the sheet has closed. Fails with a state error "Sale not found" (localized) when the
// sale is missing or belongs to another business; repository errors pass unchanged.
QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   SavedSaleSource& source, const QString& saleId);
