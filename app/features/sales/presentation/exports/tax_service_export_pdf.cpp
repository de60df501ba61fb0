/*
 * Builds the tax and service report's PDF description for one metric: a row for each sale, then
 * the metric's total and the final amount total. The chosen metric decides the third column's
 * caption and values as well as the first summary row, so all of them follow the same choice.
 */
#include "features/sales/presentation/exports/tax_service_export_pdf.h"

#include "core/csv/export_stamp.h"
#include "core/utils/money_format.h"
#include "features/sales/presentation/exports/export_pdf_time.h"
#include "l10n/app_localizations.h"

QString taxServiceMetricLabel(TaxServiceMetric metric, const AppLocalizations& t) {
    // Any metric other than tax gets the service fee label.
    return metric == TaxServiceMetric::tax ? t.tax() : t.serviceFee();
}

PdfExportDocument taxServiceExportPdf(const BusinessEntity& business, TaxServiceMetric metric,
                                      const std::vector<SaleEntity>& sales,
                                      const QDateTime& generatedAt, const AppLocalizations& t) {
    const auto money = [&](double v) { return safePdfText(formatMoney(business.currency, v)); };
    const QString label = taxServiceMetricLabel(metric, t);
    PdfExportDocument doc;
    doc.title = safePdfText(t.businessMetricReport(business.name, label));
    doc.generatedLine = safePdfText(
        t.generatedWithSalesCount(salesPdfGeneratedTime(generatedAt), qint64(sales.size())));
    // Five headers, matched by position to the cells of each row below.
    doc.table.headers = {QStringLiteral("Sale #"), QStringLiteral("Date"), label,
                         QStringLiteral("Final"), QStringLiteral("Refunded")};
    for (const SaleEntity& s : sales)
        doc.table.rows.append({safePdfText(s.saleNumber), formatExportDate(s.createdAt),
                               money(metricAmount(s, metric)), money(s.finalAmount),
                               s.refundedAt ? t.yes() : t.no()});
    const TaxServiceTotals totals = TaxServiceTotals::of(sales, metric);
    // Built apart from the list so that its divider can be set before it is copied in.
    PdfSummaryRow gross =
        pdfSummaryRow(QStringLiteral("Final amount total"), money(totals.grossTotal));
    gross.dividerBefore = true;
    // The caption joins the localized label to a fixed English word, so a label of "Tax" gives
    // "Tax total".
    doc.summary = {pdfSummaryRow(label + QStringLiteral(" total"), money(totals.metricTotal)),
                   gross};
    return doc;
}
