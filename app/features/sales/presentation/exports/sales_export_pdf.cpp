/*
 * Builds the sales history's PDF as a document description: title, generated line, sales table, an
 * optional expense section and a summary. The input is only read, and the finished document is
 * returned by value for a caller to render. The rows show amounts sale by sale, while the summary
 * is computed by SalesExportTotals from the same sales and expenses, so both describe the same
 * selection.
 */
#include "features/sales/presentation/exports/sales_export_pdf.h"

#include "core/csv/export_stamp.h"
#include "core/utils/money_format.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/presentation/exports/export_pdf_time.h"
#include "l10n/app_localizations.h"

namespace {

const PdfTextStyle kRegular{9, false, Qt::black};
const PdfTextStyle kGrand{10, true, Qt::black};
const PdfTextStyle kExpense{9, false, QColor(0xD3, 0x2F, 0x2F)};

// The divider is set after pdfSummaryRow has built the row, because that call is given only the
// label, value and style.
PdfSummaryRow summaryRow(const QString& label, const QString& value, const PdfTextStyle& style,
                         bool dividerBefore = false) {
    PdfSummaryRow row = pdfSummaryRow(label, value, style);
    row.dividerBefore = dividerBefore;
    return row;
}

}  // namespace

PdfExportDocument salesExportPdf(const SalesExportInput& in, const QDateTime& generatedAt,
                                 const AppLocalizations& t) {
    const QString& currency = in.business.currency;
    // Formats first and cleans afterwards, so the currency part passes through safePdfText too. It
    // captures by reference and must not outlive this call.
    const auto money = [&](double v) { return safePdfText(formatMoney(currency, v)); };
    PdfExportDocument doc;
    doc.title = safePdfText(t.salesExportTitle(in.business.name));
    doc.generatedLine = safePdfText(
        t.generatedWithSalesCount(salesPdfGeneratedTime(generatedAt), qint64(in.sales.size())) +
        QStringLiteral(" • ") + in.signedInName.value_or(t.unknown()));
    // Ten headers, matched by position to the ten cells of each row below; a column added, dropped
    // or moved here needs the same change there.
    doc.table.headers = {t.saleNumber(), t.date(), t.cashier(),       t.payment(),    t.subtotal(),
                         t.discount(),   t.tax(),  t.serviceCharge(), t.finalLabel(), t.refunded()};
    for (const SaleEntity& s : in.sales) {
        // The unknown label stays both for a sale without a user id and for an id that staffNames
        // does not hold.
        QString cashier = t.unknown();
        if (s.userId && in.staffNames.contains(*s.userId)) cashier = in.staffNames.value(*s.userId);
        doc.table.rows.append(
            {safePdfText(s.saleNumber), formatExportDate(s.createdAt), safePdfText(cashier),
             safePdfText(localizedPaymentMethodName(t, s.paymentMethod)), money(s.totalAmount),
             money(s.discountAmount), money(s.taxAmount), money(s.serviceChargeAmount),
             money(s.finalAmount), s.refundedAt ? t.yes() : t.no()});
    }
    // Without expenses the section is left out altogether, and the two expense rows of the summary
    // go with it.
    if (!in.expenses.empty()) {
        PdfExportSection section;
        section.heading = t.expenses2();
        section.table.headers = {QStringLiteral("Category"), QStringLiteral("Date"),
                                 QStringLiteral("Payment"), QStringLiteral("Note"),
                                 QStringLiteral("Amount")};
        for (const ExpenseEntity& e : in.expenses)
            section.table.rows.append({safePdfText(e.category), formatExportDate(e.expenseDate),
                                       safePdfText(e.paymentMethod.value_or(QStringLiteral("—"))),
                                       safePdfText(e.note.value_or(QString())), money(e.amount)});
        doc.sections.append(section);
    }
    const SalesExportTotals totals = SalesExportTotals::of(in.sales, in.expenses);
    doc.summary = {
        summaryRow(QStringLiteral("Total"), money(totals.total), kRegular),
        summaryRow(QStringLiteral("Tax total"), money(totals.taxTotal), kRegular),
        summaryRow(QStringLiteral("Service fee total"), money(totals.serviceFeeTotal), kRegular),
        summaryRow(QStringLiteral("Net sales"), money(totals.netSales), kRegular),
        summaryRow(QStringLiteral("Refunded sales"), money(totals.refundedSales), kRegular),
        summaryRow(QStringLiteral("Grand total"), money(totals.grandTotal), kGrand, true)};
    if (!in.expenses.empty()) {
        // The minus is text put in front of the formatted amount; the total itself is not negated.
        doc.summary.append(summaryRow(QStringLiteral("Total expenses"),
                                      QStringLiteral("-") + money(totals.totalExpenses), kExpense,
                                      true));
        doc.summary.append(summaryRow(QStringLiteral("Net after expenses"),
                                      money(totals.netAfterExpenses()), kGrand));
    }
    return doc;
}
