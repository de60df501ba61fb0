#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/utils/receipt_data.h"
#include "features/business/domain/entities/business_entity.h"

class AppLocalizations;
struct AppConfig;

// Turns a completed sale into receipt content. The totals are always recomputed
// from the lines and the three adjustments, in minor units.
class ReceiptFormatter {
public:
    static ReceiptData fromSale(const BusinessEntity& business, const QString& saleNumber,
                                const QDateTime& createdAt, const ReceiptLabels& labels,
                                const QList<ReceiptLine>& lines,
                                const std::optional<QList<ReceiptPaymentLine>>& payments,
                                const QString& paymentMethod,
                                const std::optional<QString>& cashierName, double paid,
                                double balanceDue, double discount, double serviceCharge,
                                double tax,
                                const std::optional<QDateTime>& refundedAt = std::nullopt);

    // The thirteen captions in the catalogue's language; the powered-by line as the
    // catalogue gives it.
    static ReceiptLabels localizedLabels(const AppLocalizations& texts, const AppConfig& config);

    // What a receipt shows of the business.
    static ReceiptBusiness businessOf(const BusinessEntity& business);
};
