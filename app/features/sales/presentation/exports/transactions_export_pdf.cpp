/*
 * Builds the payment transactions PDF description: a row for each payment line, then net, refunded
 * and grand totals. The totals come from PaymentLineTotals over the same lines that fill the
 * table, so rows and summary cover the same selection.
 */
#include "features/sales/presentation/exports/transactions_export_pdf.h"

#include "core/csv/export_stamp.h"
#include "core/utils/money_format.h"
#include "core/utils/sale_id_display.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/sales/domain/exports/payment_line_totals.h"
#include "features/sales/presentation/exports/export_pdf_time.h"
#include "l10n/app_localizations.h"

PdfExportDocument transactionsExportPdf(const BusinessEntity& business,
                                        const std::vector<PaymentTransactionLineEntity>& lines,
                                        const QDateTime& generatedAt, const AppLocalizations& t) {
    const auto money = [&](double v) { return safePdfText(formatMoney(business.currency, v)); };
    PdfExportDocument doc;
    doc.title = safePdfText(t.transactionsExportTitle(business.name));
    doc.generatedLine = safePdfText(
        t.generatedWithLinesCount(qint64(lines.size()), salesPdfGeneratedTime(generatedAt)));
    // Six headers, matched by position to the cells of each row below.
    doc.table.headers = {QStringLiteral("Sale #"), QStringLiteral("Split #"),
                         QStringLiteral("Method"), QStringLiteral("Amount"),
                         QStringLiteral("Date"),   QStringLiteral("Refunded")};
    // Lines are not merged by sale: two lines with the same sale number give two rows, told apart
    // by their split id.
    for (const PaymentTransactionLineEntity& l : lines)
        doc.table.rows.append({safePdfText(l.saleNumber), formatSaleIdForDisplay(l.splitId),
                               safePdfText(localizedPaymentMethodName(t, l.methodName)),
                               money(l.amount), formatExportDate(l.createdAt),
                               safePdfText(l.refundedAt ? t.yes() : t.no())});
    const PaymentLineTotals totals = PaymentLineTotals::of(lines);
    // Built before the summary list because the list copies the row, so the divider has to be set
    // by then.
    PdfSummaryRow grand = pdfSummaryRow(QStringLiteral("Grand total"), money(totals.grandTotal()));
    grand.dividerBefore = true;
    doc.summary = {pdfSummaryRow(QStringLiteral("Net total"), money(totals.netTotal)),
                   pdfSummaryRow(QStringLiteral("Refunded total"), money(totals.refundedTotal)),
                   grand};
    return doc;
}
