/*
 * Turns a receipt into a flat list of nodes, from the business name down to the barcode and
 * closing texts, for the page to stack in that order. Optional parts bring their own leading gap,
 * so a part left out leaves no hole. Amounts, names and dates pass through safePdfAmount before
 * they become nodes, and the summary rows are borrowed from the modern template.
 */
#include "ui/receipt_templates/minimal_receipt_template.h"

#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"
#include "ui/receipt_templates/modern_receipt_template.h"

namespace {

const QColor kGrey(0x75, 0x75, 0x75);
const QColor kLight(0x9E, 0x9E, 0x9E);

PdfNodePtr text(const QString& t, const PdfTextStyle& s, PdfAlign a = PdfAlign::left) {
    return make<PdfText>(t, s, a);
}
PdfNodePtr gap(double h) { return make<PdfGap>(h); }
PdfNodePtr rule(double thickness = 0.5, QColor color = QColor(0xE0, 0xE0, 0xE0)) {
    return make<PdfRule>(16, thickness, color);
}

}  // namespace

ReceiptPdfTemplateLayout buildMinimalReceiptPdfTemplate(const ReceiptData& r) {
    const auto fold = safePdfAmount;
    // money formats with the business's currency and serves item and payment amounts; currency
    // asks the receipt to format and serves the summary, total and balance. Both fold afterwards,
    // so a formatted "€5.00" prints as "EUR 5.00".
    const auto money = [&](double v) { return fold(formatMoney(r.business.currency, v)); };
    const auto currency = [&](double v) { return fold(r.formatCurrency(v)); };
    const QString when = QStringLiteral("MMM d, yyyy  HH:mm");
    const PdfTextStyle summary{9, false, Qt::black, 0, 1.3};
    const PdfTextStyle detail{8, false, kGrey, 0, 1.3};
    PdfNodes out;

    out << text(fold(r.business.name), {13, true, Qt::black, -0.2});
    const QStringList address = receiptAddressLines(r);
    if (!address.isEmpty()) {
        out << gap(3);
        for (const QString& line : address) out << text(line, detail);
    }
    // A missing phone and one of only spaces are treated alike: neither text nor gap is added.
    if (r.business.phone && !r.business.phone->trimmed().isEmpty())
        out << gap(2) << text(fold(r.business.phone->trimmed()), detail);
    out << gap(10) << rule() << gap(8);

    out << text(r.labels.saleNumber + formatSaleIdForDisplay(r.saleNumber), {9, true});
    out << gap(2) << text(fold(receiptPdfDate(r.dateTime, when)), detail);
    if (r.cashierName && !r.cashierName->isEmpty())
        out << gap(2)
            << text(r.labels.cashier + QStringLiteral(": ") + fold(*r.cashierName), detail);
    out << gap(10) << rule() << gap(6);

    for (const ReceiptLine& line : r.lines) {
        // The name and the line total share the first row; quantity and unit price go beneath, as
        // "3 x " and the price. The total is printed as the receipt holds it, not multiplied out
        // here.
        out << make<PdfRow>(QList<PdfRow::Child>{{text(fold(line.name), {9, true}), true},
                                                 {gap(6)},
                                                 {text(money(line.lineTotal), {9, true})}},
                            PdfRow::Cross::top)
            << gap(1)
            << text(QString::number(line.quantity) + QStringLiteral(" x ") + money(line.unitPrice),
                    detail)
            << gap(7);
    }
    out << rule() << gap(8);

    // The black in summary does not show in these rows: modernSummaryRow sets its own colours on
    // both halves.
    out << modernSummaryRow(r.labels.subtotal, currency(r.subtotal), summary);
    // The discount is held as a positive number, so the minus is put in front of the formatted
    // text. A discount, service charge or tax of zero gets no row.
    if (r.discount > 0)
        out << gap(4)
            << modernSummaryRow(r.labels.discount, QStringLiteral("-") + currency(r.discount),
                                summary, QColor(0x00, 0x69, 0x5C));
    if (r.serviceCharge > 0)
        out << gap(4)
            << modernSummaryRow(r.labels.serviceCharge, currency(r.serviceCharge), summary);
    if (r.tax > 0) out << gap(4) << modernSummaryRow(r.labels.tax, currency(r.tax), summary);

    out << gap(8) << rule(0.8, kLight) << gap(6);
    out << make<PdfRow>(QList<PdfRow::Child>{{text(r.labels.total, {11, true})},
                                             {text(currency(r.total), {13, true})}},
                        PdfRow::Cross::center);

    // Half a cent is the limit: a balance of 0.004 counts as settled, while 0.01 brings up both
    // the paid row and the box.
    if (r.balanceDue > 0.005) {
        PdfBoxStyle balance;
        balance.fill = QColor(0xFF, 0xF3, 0xE0);
        balance.borderWidth = 0.7;
        balance.borderColor = QColor(0xFF, 0xA7, 0x26);
        balance.radius = 3;
        balance.padding = PdfInsets::symmetric(8, 5);
        const PdfTextStyle due{8, true, QColor(0xE6, 0x51, 0x00)};
        out << gap(8) << modernSummaryRow(r.labels.paid, currency(r.paid), summary) << gap(4)
            << make<PdfBox>(balance, PdfNodes{make<PdfRow>(
                                         QList<PdfRow::Child>{{text(r.labels.balanceDue, due)},
                                                              {text(currency(r.balanceDue), due)}},
                                         PdfRow::Cross::center)});
    }

    out << gap(10) << rule() << gap(6);
    // The check must come before payments is dereferenced. Without a list, the name of the payment
    // method stands alone, with no amount.
    if (receiptHasPayments(r)) {
        for (const ReceiptPaymentLine& p : *r.payments)
            out << make<PdfRow>(QList<PdfRow::Child>{{text(fold(p.methodName), detail)},
                                                     {text(money(p.amount), detail.withBold())}},
                                PdfRow::Cross::center)
                << gap(3);
    } else {
        out << text(fold(r.paymentMethod), detail);
    }

    if (r.refundedAt) {
        out << gap(10) << receiptRefundBanner(r, *r.refundedAt, when, {0.7, 3, 7, 8});
    }

    // Formatted once, so that the barcode and the caption below it get the same string.
    const QString display = formatSaleIdForDisplay(r.saleNumber);
    out << gap(12) << make<PdfBarcode>(display, 120, 36) << gap(3)
        << text(display, {7, false, kLight, 1.2}, PdfAlign::center);
    out << gap(12) << text(r.labels.thankYou, {8, false, kLight, 1.2}, PdfAlign::center);
    out << gap(3)
        << text(r.labels.poweredBy, {7, false, QColor(0xBD, 0xBD, 0xBD)}, PdfAlign::center);
    // 14 points go off each side: a page 227 points wide leaves 199 for the content.
    return {14, out};
}
