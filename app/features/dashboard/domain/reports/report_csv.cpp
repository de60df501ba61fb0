/*
 * Writes a finished ReportBundle as one CSV document of sections, where the data rows repeat their
 * section's name in the first cell. Headers other than the inventory one go in as ready-made lines
 * through addLine, while the table rows go through addRow as fields marked plain or text. Output
 * follows the order of the calls, so moving a block moves its section, and gap() has to come
 * before each section after the first.
 */
#include "features/dashboard/domain/reports/report_csv.h"

#include <QStringList>

#include "l10n/app_localizations.h"

namespace {

// QString::number ignores the locale, so the decimal mark is a point and cannot be mistaken for
// the comma between fields.
QString money(double value) { return QString::number(value, 'f', 2); }
QString integer(int64_t value) { return QString::number(value); }

}  // namespace

CsvDocument businessReportCsv(const ReportBundle& b, const QString& currency,
                              const AppLocalizations& texts) {
    CsvDocument csv;
    // Holds a reference to csv, as the lambdas below do, so chained lines and table rows land in
    // one document in the order they are written.
    struct Lines {
        CsvDocument& csv;
        Lines& operator<<(const QString& line) {
            csv.addLine(line);
            return *this;
        }
    } lines{csv};
    auto row = [&csv](const CsvFields& cells) { csv.addRow(cells); };
    auto gap = [&csv] { csv.addLine(QString()); };
    // The app's own words and numbers stand as they are; names people typed are guarded.
    auto cell = [](const char* fixed) { return CsvField::plain(QString::fromUtf8(fixed)); };
    auto named = [](const QString& text) { return CsvField::text(text); };
    auto value = [](const QString& text) { return CsvField::plain(text); };

    lines << QStringLiteral("Section,Metric,Value");
    lines << QStringLiteral("Profit,Revenue,") + money(b.revenue);
    lines << QStringLiteral("Profit,Estimated cost,") + money(b.estimatedCost);
    lines << QStringLiteral("Profit,Gross profit,") + money(b.grossProfit);
    // The minus sign is part of the fixed text: a total of 120.5 reads -120.50.
    lines << QStringLiteral("Profit,Expenses,-") + money(b.expensesTotal);
    lines << QStringLiteral("Profit,Net profit,") + money(b.netProfit);

    // This section disappears as a whole, gap included, when there are no categories; the sections
    // after it write their header even without rows.
    if (!b.expenseCategories.empty()) {
        gap();
        lines << QStringLiteral("Expenses by category,Category,Total");
        for (const ExpenseCategoryRow& r : b.expenseCategories) {
            row({cell("Expenses by category"), named(r.category), value(money(r.amount))});
        }
    }
    // Both rankings share this layout. The section name opens the header and fills the first cell
    // of each row, so the two stay the same.
    auto products = [&](const QString& section, const std::vector<TopProductRow>& rows) {
        gap();
        lines << section + QStringLiteral(",Product,Quantity,Revenue (") + currency + ')';
        for (const TopProductRow& r : rows) {
            row({CsvField::plain(section), named(r.name), value(integer(r.quantity)),
                 value(money(r.revenue))});
        }
    };
    products(QStringLiteral("Best sellers"), b.topProducts);
    products(QStringLiteral("Worst sellers"), b.worstProducts);

    gap();
    lines << QStringLiteral("Monthly trends,Month,Sales,Revenue,Profit");
    for (const MonthlyTrendRow& r : b.monthlyTrends) {
        row({cell("Monthly trends"), value(r.month), value(integer(r.salesCount)),
             value(money(r.revenue)), value(money(r.profit))});
    }
    gap();
    lines << QStringLiteral("Peak hours,Hour,Sales,Revenue");
    for (const PeakHourRow& r : b.peakHours) {
        // The hour is written in the locale of the texts, unlike the month, which keeps its
        // yyyy-MM key.
        row({cell("Peak hours"), value(localizedHourLabel(r.hour, texts.localeName())),
             value(integer(r.salesCount)), value(money(r.revenue))});
    }
    gap();
    lines << QStringLiteral("Category performance,Category,Quantity sold,Revenue");
    for (const CategoryPerformanceRow& r : b.categoryPerformance) {
        row({cell("Category performance"), named(r.name), value(integer(r.quantity)),
             value(money(r.revenue))});
    }
    gap();
    lines << QStringLiteral("Staff performance,Staff,Sales,Transactions,AOV");
    for (const StaffPerformanceRow& r : b.staffPerformance) {
        row({cell("Staff performance"), named(r.name), value(money(r.revenue)),
             value(integer(r.salesCount)), value(money(r.averageSale))});
    }
    gap();
    lines << QStringLiteral(
        "Product profitability,Product,Quantity sold,Profit per unit,Total profit");
    for (const ProductProfitabilityRow& r : b.productProfitability) {
        row({cell("Product profitability"), named(r.name), value(integer(r.quantity)),
             value(money(r.profitPerUnit)), value(money(r.profit))});
    }
    gap();
    lines << QStringLiteral("Payment methods,Method,Sales,Revenue");
    for (const PaymentMethodRow& r : b.paymentMethods) {
        row({cell("Payment methods"), named(r.method), value(integer(r.salesCount)),
             value(money(r.amount))});
    }
    gap();
    CsvFields header = {cell("Inventory movement"), cell("Product")};
    // The header and the rows below both walk reportReasonCodes(), which keeps each sum under its
    // own label; a change of order there moves both together.
    for (const QString& code : reportReasonCodes()) {
        header << value(localizedStockAdjustmentReason(texts, code));
    }
    header << cell("Closing stock");
    // Reason labels come from the translations, so this header is written as fields instead of as
    // a finished line.
    row(header);
    for (const InventoryMovementRow& r : b.inventoryMovement) {
        CsvFields cells = {cell("Inventory movement"), named(r.name)};
        for (const QString& code : reportReasonCodes()) {
            // at() throws for a code outside the 13, which cannot happen while the codes come from
            // this list.
            cells << value(integer(r.byReason.at(code)));
        }
        cells << value(integer(r.closingStock));
        row(cells);
    }
    gap();
    lines << QStringLiteral("Low stock,Product,Stock quantity,Threshold");
    for (const LowStockRow& r : b.lowStock) {
        row({cell("Low stock"), named(r.name), value(integer(r.stockQty)),
             value(integer(r.threshold))});
    }
    return csv;
}
