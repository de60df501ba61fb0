/*
 * Writes one row per payment line, a blank line and three totals. A sale paid in several parts has
 * a row for each, so its sale number can repeat. The totals come from PaymentLineTotals::of over
 * the same lines.
 */
#include "features/sales/domain/exports/transactions_export_csv.h"

#include "core/csv/export_stamp.h"
#include "core/utils/sale_id_display.h"
#include "features/sales/domain/exports/export_amount.h"
#include "features/sales/domain/exports/payment_line_totals.h"

CsvDocument transactionsExportCsv(const QString& currencyCode,
                                  const std::vector<PaymentTransactionLineEntity>& lines,
                                  const QString& yes, const QString& no) {
    CsvDocument csv;
    csv.addLine(QStringLiteral("Sale Number,Split Number,Method,Amount,Date,Refunded,Refunded At"));
    for (const PaymentTransactionLineEntity& l : lines) {
        // Cells follow the header's order. The split id goes through formatSaleIdForDisplay, while
        // the sale number is written as stored; Refunded At stays empty for a line without a
        // refund time.
        csv.addRow({CsvField::text(l.saleNumber), CsvField::text(formatSaleIdForDisplay(l.splitId)),
                    CsvField::text(l.methodName), CsvField::plain(csvAmount(l.amount)),
                    CsvField::plain(formatExportDate(l.createdAt)),
                    CsvField::plain(l.refundedAt ? yes : no),
                    CsvField::plain(l.refundedAt ? formatExportDate(*l.refundedAt) : QString())});
    }
    const PaymentLineTotals t = PaymentLineTotals::of(lines);
    csv.addLine(QString());
    csv.addLine(QStringLiteral("Metric,Amount (") + csvCell(currencyCode) + QLatin1Char(')'));
    csv.addRow(
        {CsvField::plain(QStringLiteral("Net total")), CsvField::plain(csvAmount(t.netTotal))});
    csv.addRow({CsvField::plain(QStringLiteral("Refunded total")),
                CsvField::plain(csvAmount(t.refundedTotal))});
    // Net plus refunded: lines of 20 and 5, the second refunded, give 20.00, 5.00 and 25.00.
    csv.addRow({CsvField::plain(QStringLiteral("Grand total")),
                CsvField::plain(csvAmount(t.grandTotal()))});
    return csv;
}
