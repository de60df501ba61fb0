/*
 * Builds the banded look as a list of nodes: a filled header, sale details, shaded item rows,
 * summary, outlined total, payments, barcode and a filled closing band. Grouped parts are first
 * collected in a list or column of their own and then wrapped in a box, whose style carries the
 * fill, border and padding. The summary row is also used by the minimal template, so a change to
 * it shows on both receipts.
 */
#include "ui/receipt_templates/modern_receipt_template.h"

#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"

namespace {

const QColor kDark(0x21, 0x21, 0x21);
const QColor kSlate(0x45, 0x5A, 0x64);
const QColor kGrey(0x75, 0x75, 0x75);

// text, gap and rule share their names with helpers in other template files. The unnamed namespace
// keeps each set private, so their defaults may differ.
PdfNodePtr text(const QString& t, const PdfTextStyle& s, PdfAlign a = PdfAlign::left) {
    return make<PdfText>(t, s, a);
}
PdfNodePtr gap(double h) { return make<PdfGap>(h); }
PdfNodePtr rule() { return make<PdfRule>(16, 0.5, QColor(0xE0, 0xE0, 0xE0)); }
// Summary, total, balance and payment rows all come through here, so a change to the alignment
// moves them together.
PdfNodePtr pushedApart(PdfNodePtr a, PdfNodePtr b) {
    return make<PdfRow>(QList<PdfRow::Child>{{std::move(a)}, {std::move(b)}},
                        PdfRow::Cross::center);
}

}  // namespace

// The colour of base is replaced in both halves, while its size carries over. The value is made
// bold whatever base says.
PdfNodePtr modernSummaryRow(const QString& label, const QString& value, const PdfTextStyle& base,
                            std::optional<QColor> valueColor) {
    return pushedApart(text(label, base.withColor(QColor(0x61, 0x61, 0x61))),
                       text(value, base.withBold().withColor(valueColor.value_or(kDark))));
}

ReceiptPdfTemplateLayout buildModernReceiptPdfTemplate(const ReceiptData& r,
                                                       const std::optional<QImage>& logo) {
    const auto fold = safePdfAmount;
    const auto money = [&](double v) { return fold(formatMoney(r.business.currency, v)); };
    const auto currency = [&](double v) { return fold(r.formatCurrency(v)); };
    const PdfTextStyle summary{9, false, Qt::black, 0, 1.3};
    const PdfTextStyle detail{8, false, kGrey, 0, 1.3};
    PdfNodes out;

    PdfNodes header;
    // The logo and the gap under it are added only when a picture came. The side is asked from
    // receiptPdfLogoSide, which also decided how far the picture was scaled down, so the two stay
    // in step.
    if (logo) header << pdfLogo(*logo, receiptPdfLogoSide(ReceiptTemplate::modern), 6) << gap(8);
    header << text(fold(r.business.name), {14, true, Qt::white, 0.3}, PdfAlign::center);
    const QStringList address = receiptAddressLines(r);
    if (!address.isEmpty()) {
        header << gap(4);
        for (const QString& line : address)
            header << text(line, {8, false, QColor(0xBD, 0xBD, 0xBD)}, PdfAlign::center);
    }
    if (r.business.phone && !r.business.phone->trimmed().isEmpty())
        header << gap(3)
               << text(fold(r.business.phone->trimmed()), {8, false, QColor(0xE0, 0xE0, 0xE0)},
                       PdfAlign::center);
    PdfBoxStyle band;
    band.fill = kDark;
    band.padding = PdfInsets::symmetric(14, 12);
    out << make<PdfBox>(band, header);

    out << gap(12)
        << text(r.labels.saleNumber + formatSaleIdForDisplay(r.saleNumber), {9, true, kSlate});
    out << gap(3)
        << text(fold(receiptPdfDate(r.dateTime, QStringLiteral("MMM d, yyyy - HH:mm"))), detail);
    // An empty cashier name is treated like a missing one, so the label is not printed with
    // nothing after it.
    if (r.cashierName && !r.cashierName->isEmpty())
        out << gap(4)
            << text(r.labels.cashier + QStringLiteral(": ") + fold(*r.cashierName), detail);
    out << gap(10) << rule();

    for (int i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& line = r.lines[i];
        PdfBoxStyle row;
        // Even indexes are white and odd ones grey: the first item is white, the second shaded,
        // the third white again. No lines are drawn between the rows, so the shading is what tells
        // them apart.
        row.fill = i % 2 == 0 ? QColor(Qt::white) : QColor(0xF5, 0xF5, 0xF5);
        row.padding = PdfInsets::symmetric(3, 7);
        // Name and quantity are stacked in one column so that they take a single place in the row,
        // beside the line total.
        const PdfNodePtr left = make<PdfColumn>(PdfNodes{
            text(fold(line.name), {9, true}), gap(1),
            text(QString::number(line.quantity) + QStringLiteral(" x ") + money(line.unitPrice),
                 detail)});
        out << make<PdfBox>(
            row, PdfNodes{make<PdfRow>(
                     QList<PdfRow::Child>{
                         {left, true}, {gap(6)}, {text(money(line.lineTotal), {9, true})}},
                     PdfRow::Cross::top)});
    }
    out << rule() << gap(8);

    out << modernSummaryRow(r.labels.subtotal, currency(r.subtotal), summary);
    // Discount, service charge and tax appear only when above zero. Each brings its own gap, so
    // the spacing stays even whichever of them are present.
    if (r.discount > 0)
        out << gap(4)
            << modernSummaryRow(r.labels.discount, QStringLiteral("-") + currency(r.discount),
                                summary, QColor(0x00, 0x69, 0x5C));
    if (r.serviceCharge > 0)
        out << gap(4)
            << modernSummaryRow(r.labels.serviceCharge, currency(r.serviceCharge), summary);
    if (r.tax > 0) out << gap(4) << modernSummaryRow(r.labels.tax, currency(r.tax), summary);

    PdfBoxStyle totalBox;
    totalBox.borderWidth = 1.2;
    totalBox.borderColor = kSlate;
    totalBox.radius = 5;
    totalBox.padding = PdfInsets::symmetric(12, 10);
    out << gap(10)
        << make<PdfBox>(totalBox,
                        PdfNodes{pushedApart(text(r.labels.total, {10, true, kSlate}),
                                             text(currency(r.total), {14, true, kDark}))});

    // Amounts are doubles, so a settled sale can leave a tiny remainder. The limit keeps 0.0001
    // off the receipt, while a single cent, 0.01, still shows.
    if (r.balanceDue > 0.005) {
        PdfBoxStyle balance;
        balance.fill = QColor(0xFF, 0xF3, 0xE0);
        balance.borderWidth = 0.8;
        balance.borderColor = QColor(0xFF, 0xA7, 0x26);
        balance.radius = 4;
        balance.padding = PdfInsets::symmetric(12, 8);
        const PdfTextStyle due{9, true, QColor(0xE6, 0x51, 0x00)};
        out << gap(8) << modernSummaryRow(r.labels.paid, currency(r.paid), summary) << gap(5)
            << make<PdfBox>(balance, PdfNodes{pushedApart(text(r.labels.balanceDue, due),
                                                          text(currency(r.balanceDue), due))});
    }

    out << gap(12) << text(r.labels.payment, {8, true, QColor(0x61, 0x61, 0x61)}) << gap(5);
    // Each listed payment prints its method and amount. Without a list only the name of the
    // payment method is known here, so no amount is printed.
    if (receiptHasPayments(r)) {
        for (const ReceiptPaymentLine& p : *r.payments)
            out << pushedApart(text(fold(p.methodName), summary.withBold()),
                               text(money(p.amount), summary.withBold()))
                << gap(3);
    } else {
        out << text(fold(r.paymentMethod), summary.withBold());
    }

    // The refund time doubles as the flag: the banner appears when one is recorded.
    if (r.refundedAt) {
        out << gap(12)
            << receiptRefundBanner(r, *r.refundedAt, QStringLiteral("MMM d, yyyy - HH:mm"),
                                   {0.8, 4, 8, 9});
    }

    // Made with the same function as the sale number near the top, so that line, the barcode and
    // its caption agree.
    const QString display = formatSaleIdForDisplay(r.saleNumber);
    out << gap(14) << make<PdfBarcode>(display, 150, 44) << gap(3)
        << text(display, {8, false, kGrey, 1.0}, PdfAlign::center);

    PdfBoxStyle thanks;
    thanks.fill = kDark;
    thanks.padding = {0, 8, 0, 8};
    out << gap(14)
        << make<PdfBox>(thanks, PdfNodes{text(r.labels.thankYou, {9, true, Qt::white, 1.4},
                                              PdfAlign::center)});
    out << gap(4)
        << text(r.labels.poweredBy, {7, false, QColor(0x9E, 0x9E, 0x9E)}, PdfAlign::center);
    // With a margin of 0 the content is as wide as the page, which lets the dark bands reach both
    // edges. Any other value would leave white strips beside them.
    return {0, out};
}
