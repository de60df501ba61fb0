/*
 * Assembles the data of a receipt from a sale's parts and the business. It recomputes the subtotal
 * and total from the lines and charges in whole minor units, and passes the other values on as
 * given; paid and balanceDue are not checked against the total.
 */
#include "features/sales/domain/receipt_formatter.h"

#include "core/config/app_config.h"
#include "core/utils/money_minor_units.h"
#include "l10n/app_localizations.h"

namespace {

qint64 minor(double major) { return toMinorUnits(major); }

}  // namespace

ReceiptData ReceiptFormatter::fromSale(const BusinessEntity& business, const QString& saleNumber,
                                       const QDateTime& createdAt, const ReceiptLabels& labels,
                                       const QList<ReceiptLine>& lines,
                                       const std::optional<QList<ReceiptPaymentLine>>& payments,
                                       const QString& paymentMethod,
                                       const std::optional<QString>& cashierName, double paid,
                                       double balanceDue, double discount, double serviceCharge,
                                       double tax, const std::optional<QDateTime>& refundedAt) {
    qint64 sum = 0;
    // Each line is rounded to minor units before it is added, so the subtotal is the sum of the
    // rounded lines.
    for (const ReceiptLine& line : lines) sum += minor(line.lineTotal);
    // Lines of 10.00 and 5.50 with service 1.00, tax 0.50 and discount 2.00 give 1550 + 100 + 50 -
    // 200 = 1500, a total of 15.00.
    const qint64 total = sum + minor(serviceCharge) + minor(tax) - minor(discount);

    ReceiptData r;
    r.business = businessOf(business);
    r.saleNumber = saleNumber;
    r.dateTime = createdAt;
    r.lines = lines;
    r.subtotal = fromMinorUnits(sum);
    r.discount = discount;
    r.serviceCharge = serviceCharge;
    r.tax = tax;
    r.total = fromMinorUnits(total);
    r.paymentMethod = paymentMethod;
    r.payments = payments;
    r.cashierName = cashierName;
    r.refundedAt = refundedAt;
    r.paid = paid;
    r.balanceDue = balanceDue;
    r.labels = labels;
    return r;
}

ReceiptLabels ReceiptFormatter::localizedLabels(const AppLocalizations& t, const AppConfig&) {
    // Filled by position: the order must follow the fields of ReceiptLabels, or a word lands under
    // the wrong heading.
    return {t.saleNumber(),       t.cashier(), t.subtotal(), t.discount(),
            t.serviceCharge(),    t.tax(),     t.total(),    t.paid(),
            t.balanceDue(),       t.payment(), t.refunded(), t.thankYou(),
            t.poweredByTallymar()};
}

ReceiptBusiness ReceiptFormatter::businessOf(const BusinessEntity& business) {
    return {business.name, business.logo, business.phone, business.address, business.currency};
}
