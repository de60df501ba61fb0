/*
 * Fills one ReportInputs from a run of SELECT statements, each handing its rows to a lambda that
 * turns loosely typed SQLite values into fields. One sale scope, a WHERE text with its bound
 * values, drives the sales, line and payment statements, so all three cover the same sales.
 * Expenses and stock adjustments take the same half-open period through addPeriod on their own
 * date columns, while products, categories and staff are read for the whole business. Placeholders
 * are positional, so each piece of WHERE text and its value must be added together and in the same
 * order.
 */
#include "features/dashboard/data/repositories/report_inputs_query.h"

#include "core/database/db_session.h"
#include "core/database/schema/column_conversions.h"
#include "core/utils/money_minor_units.h"

namespace {

// A REAL is cut toward zero, so 12.9 reads as 12; a null or a text reads as 0. Callers that must
// tell null from 0 have to test the value first.
int64_t integerOf(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return int64_t(*d);
    return 0;
}

// A null or a number gives a null QString, so this suits columns where absent and empty may be
// treated alike.
QString textOf(const SqliteValue& value) {
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return QString();
}

// Keeps a null column apart from an empty text, for fields where "none" has a meaning of its own.
std::optional<QString> optionalTextOf(const SqliteValue& value) {
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return std::nullopt;
}

// Money as the row readers see it: whole minor units.
double moneyOf(const SqliteValue& value) {
    return MoneyMinorUnitsConverter::fromSql(integerOf(value));
}

// The sales of the period as a WHERE clause over the alias s, with its bound values.
struct SaleScope {
    // Refers to columns through the alias s, so a statement using it must name the sales table s.
    QString where;
    // One value for each ? in `where`, in the order the marks appear.
    std::vector<SqliteValue> args;
};

SaleScope saleScope(const QString& businessId, const ReportPeriod& period) {
    SaleScope scope;
    scope.where = QStringLiteral("s.business_id = ? AND s.order_status = 'closed'");
    scope.args.emplace_back(businessId);
    // An unset bound adds neither text nor value. With only `to` set there are two marks and two
    // values: the business id, then `to`.
    if (period.from) {
        scope.where += QStringLiteral(" AND s.created_at >= ?");
        scope.args.emplace_back(dateTimeToSeconds(*period.from));
    }
    if (period.to) {
        // The end is exclusive: with from 1000 and to 2000, a sale at 1000 counts and one at 2000
        // belongs to the next period, so adjoining periods never share a sale.
        scope.where += QStringLiteral(" AND s.created_at < ?");
        scope.args.emplace_back(dateTimeToSeconds(*period.to));
    }
    // Three cases: unset takes refunded and unrefunded sales alike, true only the refunded, false
    // only the rest. No value is bound, since the test is on null alone.
    if (period.refunded) {
        scope.where += *period.refunded ? QStringLiteral(" AND s.refunded_at IS NOT NULL")
                                        : QStringLiteral(" AND s.refunded_at IS NULL");
    }
    return scope;
}

// created_at >= from AND created_at < to on a column of the given name.
void addPeriod(QString& where, std::vector<SqliteValue>& args, const QString& column,
               const ReportPeriod& period) {
    // The caller's `args` must already hold the values for the marks in `where`, as these are
    // appended after them.
    if (period.from) {
        where += QStringLiteral(" AND %1 >= ?").arg(column);
        args.emplace_back(dateTimeToSeconds(*period.from));
    }
    if (period.to) {
        where += QStringLiteral(" AND %1 < ?").arg(column);
        args.emplace_back(dateTimeToSeconds(*period.to));
    }
}

}  // namespace

ReportInputs queryReportInputs(DbSession& s, const QString& businessId,
                               const ReportPeriod& period) {
    ReportInputs in;
    const SaleScope scope = saleScope(businessId, period);
    // The sales list's own order and filter, read column by column: its times stay in UTC,
    // so a month of sales costs no local-time conversion per row (the bundle converts once
    // per quarter hour).
    s.forEachRow(
        QStringLiteral(
            "SELECT s.id, s.sale_number, s.business_id, CAST(s.total_amount AS INTEGER), "
            "CAST(s.discount_amount AS INTEGER), CAST(s.service_charge_amount AS INTEGER), "
            "CAST(s.tax_amount AS INTEGER), CAST(s.final_amount AS INTEGER), s.payment_method, "
            "s.created_at, s.user_id, s.refunded_at, s.sale_type, CAST(s.paid_amount AS INTEGER), "
            "CAST(s.balance_amount AS INTEGER), s.payment_status, s.order_status, s.table_name "
            "FROM sales s WHERE %1 ORDER BY s.created_at DESC, s.rowid ASC")
            .arg(scope.where),
        scope.args, [&in](const ResultRow& row) {
            // Values are read by position, so a change to the SELECT list must be matched in the
            // indexes below.
            const auto& v = row.values();
            SaleEntity sale;
            sale.id = textOf(v[0]);
            sale.saleNumber = textOf(v[1]);
            sale.businessId = textOf(v[2]);
            sale.totalAmount = moneyOf(v[3]);
            sale.discountAmount = moneyOf(v[4]);
            sale.serviceChargeAmount = moneyOf(v[5]);
            sale.taxAmount = moneyOf(v[6]);
            sale.finalAmount = moneyOf(v[7]);
            sale.paymentMethod = textOf(v[8]);
            sale.createdAt = QDateTime::fromSecsSinceEpoch(integerOf(v[9]), Qt::UTC);
            sale.userId = optionalTextOf(v[10]);
            // The type is tested first because integerOf turns a null into 0, which would mark an
            // unrefunded sale as refunded at the start of 1970.
            if (std::holds_alternative<int64_t>(v[11]) || std::holds_alternative<double>(v[11])) {
                sale.refundedAt = QDateTime::fromSecsSinceEpoch(integerOf(v[11]), Qt::UTC);
            }
            sale.saleType = saleTypeFromStored(textOf(v[12]));
            sale.paidAmount = moneyOf(v[13]);
            sale.balanceAmount = moneyOf(v[14]);
            sale.paymentStatus = salePaymentStatusFromStored(textOf(v[15]));
            sale.orderStatus = saleOrderStatusFromStored(textOf(v[16]));
            sale.tableName = optionalTextOf(v[17]);
            in.sales.push_back(std::move(sale));
        });

    // The join yields one row per line, and ordering by rowid may mix the lines of different
    // sales. The map gathers them again, each sale's lines staying in rowid order.
    s.forEachRow(
        QStringLiteral("SELECT i.sale_id, i.product_id, i.quantity, "
                       "CAST(i.total AS INTEGER) FROM sales s "
                       "JOIN sale_items i ON i.sale_id = s.id WHERE %1 ORDER BY i.rowid")
            .arg(scope.where),
        scope.args, [&in](const ResultRow& row) {
            const auto& v = row.values();
            // The entry is made by a sale's first line, so a sale without lines has no key here
            // and a reader must allow for that.
            in.itemsBySale[textOf(v[0])].push_back({textOf(v[1]), integerOf(v[2]), moneyOf(v[3])});
        });
    s.forEachRow(QStringLiteral("SELECT p.sale_id, p.method_name, CAST(p.amount AS INTEGER) "
                                "FROM sales s JOIN sale_payment_splits p ON p.sale_id = s.id "
                                "WHERE %1 ORDER BY p.id")
                     .arg(scope.where),
                 scope.args, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     // As with the lines, only sales with payment rows get an entry; a sale
                     // without them is known by its own payment method and paid amount.
                     in.paymentsBySale[textOf(v[0])].push_back({textOf(v[1]), moneyOf(v[2])});
                 });

    // Not bounded by the period: products that sold nothing are read too, with their stock as it
    // stands now rather than at the period's end.
    s.forEachRow(QStringLiteral("SELECT id, name, CAST(cost_price AS INTEGER), stock_qty, "
                                "category_id, is_service, tracks_stock FROM products "
                                "WHERE business_id = ? ORDER BY rowid"),
                 {businessId}, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     // Filled by position, so the order here must follow the struct's fields. A
                     // null flag reads as 0 and so as false.
                     in.products.push_back({textOf(v[0]), textOf(v[1]), moneyOf(v[2]),
                                            integerOf(v[3]), optionalTextOf(v[4]),
                                            integerOf(v[5]) != 0, integerOf(v[6]) != 0});
                 });
    s.forEachRow(
        QStringLiteral("SELECT id, name FROM categories WHERE business_id = ? ORDER BY rowid"),
        {businessId}, [&in](const ResultRow& row) {
            in.categories.push_back({textOf(row.values()[0]), textOf(row.values()[1])});
        });
    s.forEachRow(
        QStringLiteral(
            "SELECT id, display_name FROM staff_users WHERE business_id = ? ORDER BY rowid"),
        {businessId}, [&in](const ResultRow& row) {
            in.staff.push_back({textOf(row.values()[0]), textOf(row.values()[1])});
        });

    // Expenses marked as deleted are left out, whatever their date.
    QString expenseWhere = QStringLiteral("business_id = ? AND deleted_at IS NULL");
    // The business id goes in first because its mark opens the WHERE text; addPeriod then appends
    // the period's values behind it.
    std::vector<SqliteValue> expenseArgs{businessId};
    addPeriod(expenseWhere, expenseArgs, QStringLiteral("expense_date"), period);
    s.forEachRow(QStringLiteral("SELECT category, CAST(amount AS INTEGER) FROM expenses WHERE %1 "
                                "ORDER BY expense_date DESC, rowid ASC")
                     .arg(expenseWhere),
                 expenseArgs, [&in](const ResultRow& row) {
                     in.expenses.push_back({textOf(row.values()[0]), moneyOf(row.values()[1])});
                 });

    QString adjustmentWhere = QStringLiteral("business_id = ?");
    std::vector<SqliteValue> adjustmentArgs{businessId};
    addPeriod(adjustmentWhere, adjustmentArgs, QStringLiteral("created_at"), period);
    // Oldest first, with rowid settling equal times, so the adjustments keep a stable order from
    // one read to the next.
    s.forEachRow(QStringLiteral("SELECT product_id, quantity_delta, reason_code FROM "
                                "stock_adjustments WHERE %1 ORDER BY created_at, rowid")
                     .arg(adjustmentWhere),
                 adjustmentArgs, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     // The delta keeps its sign, and rows are passed on singly, not summed by
                     // product or reason.
                     in.adjustments.push_back({textOf(v[0]), integerOf(v[1]), textOf(v[2])});
                 });
    return in;
}
