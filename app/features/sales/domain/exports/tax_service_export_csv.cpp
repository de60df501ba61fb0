/*
 * Writes the tax and service report: one row per sale, a blank line, then two totals. A single
 * metric value picks the amount in both metricAmount for the rows and TaxServiceTotals::of for the
 * summary, so the column and its total describe the same figure.
 */
#include "features/sales/domain/exports/tax_service_export_csv.h"

#include "core/csv/export_stamp.h"
#include "features/sales/domain/exports/export_amount.h"

CsvDocument taxServiceExportCsv(const QString& currencyCode, TaxServiceMetric metric,
                                const QString& metricLabel, const std::vector<SaleEntity>& sales,
                                const QString& yes, const QString& no) {
    CsvDocument csv;
    // The label comes from a translation and may hold a comma or a quote in some language.
    csv.addLine(QStringLiteral("Sale Number,Date,") + csvCell(metricLabel) +
                QStringLiteral(",Final Amount,Refunded"));
    for (const SaleEntity& s : sales) {
        csv.addRow({CsvField::text(s.saleNumber), CsvField::plain(formatExportDate(s.createdAt)),
                    CsvField::plain(csvAmount(metricAmount(s, metric))),
                    CsvField::plain(csvAmount(s.finalAmount)),
                    CsvField::plain(s.refundedAt ? yes : no)});
    }
    // Refunded sales count in both totals; the last column of the rows is the only place that sets
    // them apart.
    const TaxServiceTotals t = TaxServiceTotals::of(sales, metric);
    csv.addLine(QString());
    csv.addLine(QStringLiteral("Metric,Amount (") + csvCell(currencyCode) + QLatin1Char(')'));
    csv.addRow({CsvField::plain(metricLabel + QStringLiteral(" total")),
                CsvField::plain(csvAmount(t.metricTotal))});
    csv.addRow({CsvField::plain(QStringLiteral("Final amount total")),
                CsvField::plain(csvAmount(t.grossTotal))});
    return csv;
}
