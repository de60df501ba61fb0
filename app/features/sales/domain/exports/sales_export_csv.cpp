/*
 * Builds the sales history CSV from top to bottom in one document: a header and a row per sale,
 * then an optional expenses block, then a summary. Blank lines separate the blocks, whose column
 * counts differ. The summary figures come from one call of SalesExportTotals::of over the same two
 * lists, so they cover exactly the rows written above. Stored words such as sale numbers,
 * categories and notes go in through CsvField::text, fixed words, dates and amounts through
 * CsvField::plain.
 */
#include "features/sales/domain/exports/sales_export_csv.h"

#include "core/csv/export_stamp.h"
#include "features/sales/domain/exports/export_amount.h"

namespace {

// Three outcomes: no user id gives "Unknown", an id missing from names gives "User #" and the id,
// and a known id gives its name.
CsvField cashierCell(const SaleEntity& sale, const StaffNames& names) {
    if (!sale.userId) return CsvField::plain(QStringLiteral("Unknown"));
    const auto found = names.constFind(*sale.userId);
    if (found == names.constEnd()) return CsvField::text(QStringLiteral("User #") + *sale.userId);
    return CsvField::text(*found);
}

void addSummaryLine(CsvDocument& csv, const QString& label, const QString& value) {
    csv.addRow({CsvField::plain(label), CsvField::plain(value)});
}

}  // namespace

SalesExportTotals SalesExportTotals::of(const std::vector<SaleEntity>& sales,
                                        const std::vector<ExpenseEntity>& expenses) {
    SalesExportTotals t;
    for (const SaleEntity& s : sales) {
        t.total += s.totalAmount;
        t.taxTotal += s.taxAmount;
        t.serviceFeeTotal += s.serviceChargeAmount;
        // Each final amount lands on one side and again in grandTotal. A sale of 10 and a refunded
        // one of 4 give net 10, refunded 4 and grand 14; total, tax and service fee include both.
        if (s.refundedAt)
            t.refundedSales += s.finalAmount;
        else
            t.netSales += s.finalAmount;
        t.grandTotal += s.finalAmount;
    }
    for (const ExpenseEntity& e : expenses) t.totalExpenses += e.amount;
    return t;
}

CsvDocument salesExportCsv(const QString& currencyCode, const std::vector<SaleEntity>& sales,
                           const std::vector<ExpenseEntity>& expenses,
                           const StaffNames& staffNames) {
    CsvDocument csv;
    csv.addLine(
        QStringLiteral("Sale Number,Date,Cashier,Payment Method,Subtotal,Discount,Tax,"
                       "Service Charge,Final Amount,Refunded,Refunded At"));
    for (const SaleEntity& s : sales) {
        // The cells must keep the order of the header line above, since nothing ties a value to
        // its column name.
        csv.addRow({CsvField::text(s.saleNumber), CsvField::plain(formatExportDate(s.createdAt)),
                    cashierCell(s, staffNames), CsvField::text(s.paymentMethod),
                    CsvField::plain(csvAmount(s.totalAmount)),
                    CsvField::plain(csvAmount(s.discountAmount)),
                    CsvField::plain(csvAmount(s.taxAmount)),
                    CsvField::plain(csvAmount(s.serviceChargeAmount)),
                    CsvField::plain(csvAmount(s.finalAmount)),
                    CsvField::plain(s.refundedAt ? QStringLiteral("Yes") : QStringLiteral("No")),
                    CsvField::plain(s.refundedAt ? formatExportDate(*s.refundedAt) : QString())});
    }
    if (!expenses.empty()) {
        csv.addLine(QString());
        csv.addLine(QStringLiteral("Category,Date,Payment Method,Note,Amount"));
        for (const ExpenseEntity& e : expenses) {
            csv.addRow(
                {CsvField::text(e.category), CsvField::plain(formatExportDate(e.expenseDate)),
                 CsvField::text(e.paymentMethod.value_or(QString())),
                 CsvField::text(e.note.value_or(QString())), CsvField::plain(csvAmount(e.amount))});
        }
    }
    // Adds the raw doubles, not the printed cells: two amounts of 0.004 print as 0.00 each, yet
    // their total prints as 0.01.
    const SalesExportTotals t = SalesExportTotals::of(sales, expenses);
    csv.addLine(QString());
    csv.addLine(QStringLiteral("Metric,Amount (") + csvCell(currencyCode) + QLatin1Char(')'));
    addSummaryLine(csv, QStringLiteral("Total"), csvAmount(t.total));
    addSummaryLine(csv, QStringLiteral("Tax total"), csvAmount(t.taxTotal));
    addSummaryLine(csv, QStringLiteral("Service fee total"), csvAmount(t.serviceFeeTotal));
    addSummaryLine(csv, QStringLiteral("Net sales"), csvAmount(t.netSales));
    addSummaryLine(csv, QStringLiteral("Refunded sales"), csvAmount(t.refundedSales));
    addSummaryLine(csv, QStringLiteral("Grand total"), csvAmount(t.grandTotal));
    if (!expenses.empty()) {
        // Written "-" + the total even when the total is zero: "-0.00".
        addSummaryLine(csv, QStringLiteral("Total expenses"),
                       QStringLiteral("-") + csvAmount(t.totalExpenses));
        // Starts from net sales, so refunded sales are already out: net 10 with expenses of 3
        // gives 7.00.
        addSummaryLine(csv, QStringLiteral("Net after expenses"), csvAmount(t.netAfterExpenses()));
    }
    return csv;
}
