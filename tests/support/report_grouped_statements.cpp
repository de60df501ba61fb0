/*
 * Gathers the figures of a business report by letting SQLite do the summing and reading back one
 * row per group. The sale slots are read first, because the months derived from them are written
 * into the product statement; the other statements then run in list order, filling one
 * ReportTotals. Statements are picked by their position in that list, and most share the arguments
 * of the report's scope. Product sales are stored as a product list plus rows that point into it,
 * and productMonthsOf joins the two again.
 */
#include "support/report_grouped_statements.h"

#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "features/dashboard/data/repositories/report_totals_query.h"

namespace {

// A double loses its fraction, 2.9 becoming 2; null and text both count as 0.
int64_t integerOf(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return int64_t(*d);
    return 0;
}

// Keeps null apart from an empty text, which the sellers need: a sale may have no user, and a user
// may have no staff row.
std::optional<QString> optionalTextOf(const SqliteValue& value) {
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return std::nullopt;
}

// For columns where null and empty may be treated alike.
QString textOf(const SqliteValue& value) { return optionalTextOf(value).value_or(QString()); }

// Money columns hold whole minor units; the sums stay integers, so no figure drifts.
const QString kSlots = QStringLiteral(
    "SELECT CAST(s.created_at AS INTEGER) / 900, COUNT(*), SUM(CAST(s.final_amount AS INTEGER)) "
    "FROM sales s WHERE %1 GROUP BY 1 ORDER BY 1");

// The lines by month and product; the product is looked up once per group, not per line.
const QString kProducts = QStringLiteral(
    "SELECT g.month, g.product_id, g.units, g.revenue, p.id IS NOT NULL, p.name, "
    "CAST(p.cost_price AS INTEGER), p.category_id FROM (SELECT %2 AS month, i.product_id, "
    "SUM(CAST(i.quantity AS INTEGER)) AS units, SUM(CAST(i.total AS INTEGER)) AS revenue "
    "FROM sales s JOIN sale_items i ON i.sale_id = s.id WHERE %1 GROUP BY 1, 2) g "
    "LEFT JOIN products p ON p.id = g.product_id AND p.business_id = ?1");

// The index of the month a sale falls in, from the months' starts (our own integers).
QString monthIndexOf(const std::vector<ReportMonth>& months) {
    // With one month or none there is nothing to tell apart. The first call, made before the
    // months are known, takes this way too.
    if (months.size() < 2) return QStringLiteral("0");
    QString expression = QStringLiteral("CASE");
    // Each WHEN tests against the start of the following month and the first match wins, so the
    // months must be in ascending order. Starts of 0, 100 and 200 give "< 100 THEN 0", "< 200 THEN
    // 1", "ELSE 2"; a sale at 150 lands in month 1.
    for (size_t i = 1; i < months.size(); ++i) {
        expression += QStringLiteral(" WHEN s.created_at < %1 THEN %2")
                          .arg(months[i].start)
                          .arg(qulonglong(i - 1));
    }
    return expression + QStringLiteral(" ELSE %1 END").arg(qulonglong(months.size() - 1));
}

// A sale without payment lines counts under its own method with its final amount; a split
// sale once per line.
const QString kPayments = QStringLiteral(
    "SELECT COALESCE(p.method_name, s.payment_method) COLLATE BINARY, COUNT(*), "
    "SUM(COALESCE(CAST(p.amount AS INTEGER), CAST(s.final_amount AS INTEGER))) "
    "FROM sales s LEFT JOIN sale_payment_splits p ON p.sale_id = s.id WHERE %1 GROUP BY 1");

// Sums before joining, so the name is looked up once per seller. The business is tested in the
// join, not in a WHERE, so sales whose seller has no staff row keep their amounts, with a null
// name.
const QString kSellers = QStringLiteral(
    "SELECT g.user_id, g.sales, g.amount, u.display_name FROM ("
    "SELECT s.user_id, COUNT(*) AS sales, SUM(CAST(s.final_amount AS INTEGER)) AS amount "
    "FROM sales s WHERE %1 GROUP BY s.user_id) g "
    "LEFT JOIN staff_users u ON u.id = g.user_id AND u.business_id = ?1");

// Adjustments of products that are still listed, in the catalogue's order.
const QString kMovements = QStringLiteral(
    "SELECT p.id, p.name, CAST(p.stock_qty AS INTEGER), g.reason_code, g.delta FROM ("
    "SELECT a.product_id, a.reason_code, CAST(a.quantity_delta AS INTEGER) > 0 AS rising, "
    "SUM(CAST(a.quantity_delta AS INTEGER)) AS delta FROM stock_adjustments a "
    "WHERE a.business_id = ?1 AND a.created_at >= ?2 AND a.created_at < ?3 GROUP BY 1, 2, 3) g "
    "JOIN products p ON p.id = g.product_id AND p.business_id = ?1 ORDER BY p.rowid");

// The period is half open: an expense dated exactly ?3 is left out, so adjoining periods never
// count it twice.
const QString kExpenses = QStringLiteral(
    "SELECT e.category, SUM(CAST(e.amount AS INTEGER)) FROM expenses e WHERE "
    "e.business_id = ?1 AND e.expense_date >= ?2 AND e.expense_date < ?3 AND "
    "e.deleted_at IS NULL GROUP BY 1");

// Lists the business's categories whether or not anything sold in them. It uses ?1 alone, so it is
// run with the business id and not the full scope arguments.
const QString kCategories =
    QStringLiteral("SELECT id, name FROM categories WHERE business_id = ?1 ORDER BY rowid");

// The comparison is strict: with a threshold of 5, a stock of 4 is listed and 5 is not. SQLite
// counts parameters up to the highest number, so ?2 and ?3 keep their places though unused.
const QString kLowStock = QStringLiteral(
    "SELECT name, CAST(stock_qty AS INTEGER) FROM products WHERE business_id = ?1 AND "
    "is_service = 0 AND stock_qty < ?4 AND tracks_stock <> 0 ORDER BY stock_qty, rowid");

}  // namespace

QStringList groupedReportStatements(const ReportPeriod& period,
                                    const std::vector<ReportMonth>& months) {
    const QString scope = reportSaleScope(period);
    // The order is a contract: queryGroupedReportTotals picks statements by index, so one added or
    // moved here must be changed there too.
    return {kSlots.arg(scope),
            kProducts.arg(scope, monthIndexOf(months)),
            kPayments.arg(scope),
            kSellers.arg(scope),
            kCategories,
            kMovements,
            kExpenses,
            kLowStock};
}

ReportTotals queryGroupedReportTotals(DbSession& s, const QString& businessId,
                                      const ReportPeriod& period, int lowStockThreshold) {
    ReportTotals in;
    in.lowStockThreshold = lowStockThreshold;
    const std::vector<SqliteValue> args = reportScopeArgs(businessId, period);
    std::vector<SqliteValue> lowStockArgs = args;
    // Appended after the scope arguments so that it binds to ?4 in the low stock statement.
    lowStockArgs.emplace_back(int64_t(lowStockThreshold));

    // The two statements of many rows read their columns straight from the statement.
    s.forEachStatementRow(
        groupedReportStatements(period, {})[0], args, [&in](const SqliteStatement& row) {
            in.saleQuarters.push_back({row.columnInt64(0), row.columnInt64(1), row.columnInt64(2)});
        });
    // Must come before the statements are built again: the product statement needs these months
    // for its CASE expression.
    in.months = reportMonthsOfQuarters(in.saleQuarters);
    const QStringList statements = groupedReportStatements(period, in.months);
    // Writes straight into the totals through a reference, so nothing has to be copied over
    // afterwards.
    ReportProductMonths products(in);
    s.forEachStatementRow(statements[1], args, [&products](const SqliteStatement& row) {
        // The join leaves the product columns null for a product no longer in the catalogue. This
        // flag tells that apart from a listed product, and its sales are kept either way.
        const bool inCatalogue = row.columnInt64(4) != 0;
        products.add(
            {size_t(row.columnInt64(0)), row.columnText(1), row.columnInt64(2), row.columnInt64(3),
             inCatalogue, inCatalogue ? row.columnText(5) : QString(), row.columnInt64(6),
             row.columnIsNull(7) ? std::nullopt : std::optional<QString>(row.columnText(7))});
    });
    s.forEachRow(statements[2], args, [&in](const ResultRow& row) {
        const auto& v = row.values();
        in.payments.push_back({textOf(v[0]), integerOf(v[1]), integerOf(v[2]), std::nullopt});
    });
    s.forEachRow(statements[3], args, [&in](const ResultRow& row) {
        const auto& v = row.values();
        in.sellers.push_back(
            {optionalTextOf(v[0]), integerOf(v[1]), integerOf(v[2]), optionalTextOf(v[3])});
    });
    s.forEachRow(statements[4], {businessId}, [&in](const ResultRow& row) {
        in.categories.push_back({textOf(row.values()[0]), textOf(row.values()[1])});
    });
    s.forEachRow(statements[5], args, [&in](const ResultRow& row) {
        const auto& v = row.values();
        // A product's sums come together, in the catalogue's order.
        if (in.movedProducts.empty() || in.movedProducts.back().productId != textOf(v[0]))
            in.movedProducts.push_back({textOf(v[0]), textOf(v[1]), integerOf(v[2])});
        // Points at the product last added: rows for A, A, B give the indexes 0, 0, 1. Rises and
        // falls are grouped apart, so +10 and -4 under one reason arrive as two rows, not as 6.
        in.movements.push_back(
            {uint32_t(in.movedProducts.size() - 1), textOf(v[3]), integerOf(v[4])});
    });
    s.forEachRow(statements[6], args, [&in](const ResultRow& row) {
        in.expenses.push_back({textOf(row.values()[0]), integerOf(row.values()[1])});
    });
    s.forEachRow(statements[7], lowStockArgs, [&in, lowStockThreshold](const ResultRow& row) {
        const auto& v = row.values();
        in.lowStock.push_back({textOf(v[0]), integerOf(v[1]), int64_t(lowStockThreshold)});
    });
    return in;
}

// Stores a product's details once, from its first row; later rows add only sales. A product sold
// in months 0 and 1 gives one product and two sales rows with the same index.
void ReportProductMonths::add(const ReportProductMonth& row) {
    auto place = places_.constFind(row.productId);
    if (place == places_.constEnd()) {
        // The size is read before the push, so it is the index the new product is about to get.
        place = places_.insert(row.productId, uint32_t(totals_.products.size()));
        totals_.products.push_back(
            {row.productId, row.inCatalogue, row.name, row.costMinor, row.categoryId});
    }
    totals_.productSales.push_back({*place, uint32_t(row.month), row.units, row.revenueMinor});
}

// Undoes the split made by add, giving one full row per product and month in the order they were
// added. An index outside the product list throws from at().
std::vector<ReportProductMonth> productMonthsOf(const ReportTotals& totals) {
    std::vector<ReportProductMonth> rows;
    for (const ReportProductSales& sold : totals.productSales) {
        const ReportSoldProduct& product = totals.products.at(sold.product);
        rows.push_back({sold.month, product.productId, sold.units, sold.revenueMinor,
                        product.inCatalogue, product.name, product.costMinor, product.categoryId});
    }
    return rows;
}
