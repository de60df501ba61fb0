#include "features/dashboard/domain/reports/report_csv.h"

#include <QStringList>

#include "l10n/app_localizations.h"

namespace {

QString money(double value) { return QString::number(value, 'f', 2); }
QString integer(int64_t value) { return QString::number(value); }

}  // namespace

QString reportCsvCell(const QString& text) {
    QString cell = text;
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r')) {
            cell.prepend(QLatin1Char('\''));
        }
    }
    const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                       cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return quote ? QLatin1Char('"') + cell + QLatin1Char('"') : cell;
}

QString businessReportCsv(const ReportBundle& b, const QString& currency,
                          const AppLocalizations& texts) {
    QStringList lines;
    auto row = [&lines](const QStringList& cells) { lines << cells.join(QLatin1Char(',')); };
    auto gap = [&lines] { lines << QString(); };
    auto cell = reportCsvCell;

    lines << QStringLiteral("Section,Metric,Value");
    lines << QStringLiteral("Profit,Revenue,") + money(b.revenue);
    lines << QStringLiteral("Profit,Estimated cost,") + money(b.estimatedCost);
    lines << QStringLiteral("Profit,Gross profit,") + money(b.grossProfit);
    lines << QStringLiteral("Profit,Expenses,-") + money(b.expensesTotal);
    lines << QStringLiteral("Profit,Net profit,") + money(b.netProfit);

    if (!b.expenseCategories.empty()) {
        gap();
        lines << QStringLiteral("Expenses by category,Category,Total");
        for (const ExpenseCategoryRow& r : b.expenseCategories) {
            row({cell("Expenses by category"), cell(r.category), money(r.amount)});
        }
    }
    auto products = [&](const QString& section, const std::vector<TopProductRow>& rows) {
        gap();
        lines << section + QStringLiteral(",Product,Quantity,Revenue (") + currency + ')';
        for (const TopProductRow& r : rows) {
            row({cell(section), cell(r.name), integer(r.quantity), money(r.revenue)});
        }
    };
    products(QStringLiteral("Best sellers"), b.topProducts);
    products(QStringLiteral("Worst sellers"), b.worstProducts);

    gap();
    lines << QStringLiteral("Monthly trends,Month,Sales,Revenue,Profit");
    for (const MonthlyTrendRow& r : b.monthlyTrends) {
        row({cell("Monthly trends"), r.month, integer(r.salesCount), money(r.revenue),
             money(r.profit)});
    }
    gap();
    lines << QStringLiteral("Peak hours,Hour,Sales,Revenue");
    for (const PeakHourRow& r : b.peakHours) {
        row({cell("Peak hours"), cell(localizedHourLabel(r.hour, texts.localeName())),
             integer(r.salesCount), money(r.revenue)});
    }
    gap();
    lines << QStringLiteral("Category performance,Category,Quantity sold,Revenue");
    for (const CategoryPerformanceRow& r : b.categoryPerformance) {
        row({cell("Category performance"), cell(r.name), integer(r.quantity), money(r.revenue)});
    }
    gap();
    lines << QStringLiteral("Staff performance,Staff,Sales,Transactions,AOV");
    for (const StaffPerformanceRow& r : b.staffPerformance) {
        row({cell("Staff performance"), cell(r.name), money(r.revenue), integer(r.salesCount),
             money(r.averageSale)});
    }
    gap();
    lines << QStringLiteral(
        "Product profitability,Product,Quantity sold,Profit per unit,Total profit");
    for (const ProductProfitabilityRow& r : b.productProfitability) {
        row({cell("Product profitability"), cell(r.name), integer(r.quantity),
             money(r.profitPerUnit), money(r.profit)});
    }
    gap();
    lines << QStringLiteral("Payment methods,Method,Sales,Revenue");
    for (const PaymentMethodRow& r : b.paymentMethods) {
        row({cell("Payment methods"), cell(r.method), integer(r.salesCount), money(r.amount)});
    }
    gap();
    QStringList header = {QStringLiteral("Inventory movement"), QStringLiteral("Product")};
    for (const QString& code : reportReasonCodes()) {
        header << cell(localizedStockAdjustmentReason(texts, code));
    }
    header << QStringLiteral("Closing stock");
    row(header);
    for (const InventoryMovementRow& r : b.inventoryMovement) {
        QStringList cells = {cell("Inventory movement"), cell(r.name)};
        for (const QString& code : reportReasonCodes()) cells << integer(r.byReason.at(code));
        cells << integer(r.closingStock);
        row(cells);
    }
    gap();
    lines << QStringLiteral("Low stock,Product,Stock quantity,Threshold");
    for (const LowStockRow& r : b.lowStock) {
        row({cell("Low stock"), cell(r.name), integer(r.stockQty), integer(r.threshold)});
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
