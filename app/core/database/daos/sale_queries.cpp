#include "core/database/daos/sale_queries.h"

#include <algorithm>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/schema/table_info.h"
#include "core/database/sql_id_slices.h"

namespace {

// The filter clauses are fixed texts; every value goes in bound.
struct Where {
    QStringList clauses;
    std::vector<SqliteValue> args;

    void add(const QString& clause, std::vector<SqliteValue> values = {}) {
        clauses << clause;
        for (SqliteValue& v : values) args.push_back(std::move(v));
    }
    QString text() const { return clauses.join(QStringLiteral(" AND ")); }
};

void addSaleFilters(Where& where, const QString& prefix, const std::optional<QDateTime>& from,
                    const std::optional<QDateTime>& to, const std::optional<QString>& userId,
                    const std::optional<bool>& refunded) {
    if (from) where.add(prefix + "created_at >= ?", {dateTimeToSeconds(*from)});
    if (to) where.add(prefix + "created_at < ?", {dateTimeToSeconds(*to)});
    if (userId) {
        if (*userId == SaleFilterArgs::noStaffMarker) {
            where.add(prefix + "user_id IS NULL");
        } else {
            where.add(prefix + "user_id = ?", {*userId});
        }
    }
    if (refunded) {
        where.add(prefix + (*refunded ? "refunded_at IS NOT NULL" : "refunded_at IS NULL"));
    }
}

// s."id" AS "s.id", ... so the row readers find each table's columns under its prefix.
QString aliasedColumns(const TableInfo& table, const QString& alias) {
    QStringList columns;
    for (const ColumnInfo& column : table.columns()) {
        columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, column.sqlName);
    }
    return columns.join(QStringLiteral(", "));
}

}  // namespace

std::optional<Sale> SaleQueries::getById(const QString& saleId) {
    return session_.selectFirstRow<Sale>(QStringLiteral("SELECT * FROM sales WHERE id = ?"),
                                         {saleId});
}

std::vector<SaleItem> SaleQueries::itemsForSale(const QString& saleId) {
    return session_.selectRows<SaleItem>(
        QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid"), {saleId});
}

std::vector<SalePaymentSplit> SaleQueries::paymentSplitsForSale(const QString& saleId) {
    return session_.selectRows<SalePaymentSplit>(
        QStringLiteral("SELECT * FROM sale_payment_splits WHERE sale_id = ? ORDER BY id ASC"),
        {saleId});
}

std::vector<Sale> SaleQueries::closedSalesForBusiness(const QString& businessId) {
    return session_.selectRows<Sale>(
        QStringLiteral("SELECT * FROM sales WHERE business_id = ? AND order_status = 'closed' "
                       "ORDER BY rowid"),
        {businessId});
}

namespace {

Where closedSalesWhere(const QString& businessId, const SaleFilterArgs& filter) {
    Where where;
    where.add(QStringLiteral("business_id = ?"), {businessId});
    where.add(QStringLiteral("order_status = 'closed'"));
    addSaleFilters(where, QString(), filter.from, filter.to, filter.userId, filter.refunded);
    if (!filter.paymentStatuses.isEmpty()) {
        std::vector<SqliteValue> values;
        for (const QString& status : filter.paymentStatuses) values.emplace_back(status);
        // Counted before the values move into the condition.
        const QString condition =
            QStringLiteral("payment_status IN (%1)").arg(sqlPlaceholders(qsizetype(values.size())));
        where.add(condition, std::move(values));
    }
    if (filter.customerId) where.add(QStringLiteral("customer_id = ?"), {*filter.customerId});
    return where;
}

}  // namespace

std::vector<Sale> SaleQueries::listSalesFiltered(const QString& businessId,
                                                 const SaleFilterArgs& filter) {
    const Where where = closedSalesWhere(businessId, filter);
    return session_.selectRows<Sale>(
        QStringLiteral("SELECT * FROM sales WHERE %1 ORDER BY created_at DESC, rowid ASC")
            .arg(where.text()),
        where.args);
}

std::vector<SaleListRow> SaleQueries::listSaleRowsFiltered(const QString& businessId,
                                                           const SaleFilterArgs& filter) {
    const Where where = closedSalesWhere(businessId, filter);
    // Oldest first as the business's time index holds them (same second: storage order), so
    // SQLite sorts nothing; turned newest first below. The columns in the order the reader
    // takes them.
    const QString sql =
        QStringLiteral(
            "SELECT id, sale_number, business_id, total_amount, discount_amount, "
            "service_charge_amount, tax_amount, final_amount, payment_method, created_at, user_id, "
            "refunded_at, sale_type, paid_amount, balance_amount, payment_status, order_status, "
            "table_name FROM sales WHERE %1 ORDER BY created_at ASC, rowid ASC")
            .arg(where.text());
    // Read by position straight from the statement: a month of a busy shop is thousands of
    // rows, and a row of named values per sale cost more than the query itself.
    const auto text = [](const SqliteStatement& st, int i) {
        return st.columnIsText(i) ? st.columnText(i) : QString();
    };
    const auto optionalText = [](const SqliteStatement& st, int i) -> std::optional<QString> {
        if (st.columnIsNull(i)) return std::nullopt;
        return st.columnIsText(i) ? st.columnText(i) : QString();
    };
    const auto money = [](const SqliteStatement& st, int i) {
        return readMoneyValue(st.column(i), QStringLiteral("sales"), QString());
    };
    std::vector<SaleListRow> rows;
    std::vector<int64_t> seconds;
    session_.forEachStatementRow(sql, where.args, [&](const SqliteStatement& st) {
        SaleListRow& r = rows.emplace_back();
        r.id = text(st, 0);
        r.saleNumber = text(st, 1);
        r.businessId = text(st, 2);
        r.totalAmount = money(st, 3);
        r.discountAmount = money(st, 4);
        r.serviceChargeAmount = money(st, 5);
        r.taxAmount = money(st, 6);
        r.finalAmount = money(st, 7);
        r.paymentMethod = text(st, 8);
        seconds.push_back(st.columnInt64(9));
        r.createdAt = local_date_times::fromSeconds(seconds.back());
        r.userId = optionalText(st, 10);
        const SqliteValue refunded = st.column(11);
        if (const int64_t* at = std::get_if<int64_t>(&refunded)) {
            r.refundedAt = local_date_times::fromSeconds(*at);
        }
        r.saleType = text(st, 12);
        r.paidAmount = money(st, 13);
        r.balanceAmount = money(st, 14);
        r.paymentStatus = text(st, 15);
        r.orderStatus = text(st, 16);
        r.tableName = optionalText(st, 17);
    });
    // Newest first, sales of one second still in storage order: the whole list reversed,
    // then each run of one second reversed back.
    std::reverse(rows.begin(), rows.end());
    std::reverse(seconds.begin(), seconds.end());
    for (size_t start = 0; start < rows.size();) {
        size_t end = start + 1;
        while (end < rows.size() && seconds[end] == seconds[start]) ++end;
        std::reverse(rows.begin() + std::ptrdiff_t(start), rows.begin() + std::ptrdiff_t(end));
        start = end;
    }
    return rows;
}

std::optional<SaleDetailRecord> SaleQueries::saleDetail(const QString& saleId) {
    std::optional<Sale> sale = getById(saleId);
    if (!sale) return std::nullopt;
    return SaleDetailRecord{*std::move(sale), itemsForSale(saleId), paymentSplitsForSale(saleId)};
}

std::vector<SaleSplitRecord> SaleQueries::listPaymentTransactionLines(
    const QString& businessId, const PaymentLineFilterArgs& filter) {
    Where where;
    where.add(QStringLiteral("s.business_id = ?"), {businessId});
    addSaleFilters(where, QStringLiteral("s."), filter.from, filter.to, filter.userId,
                   filter.refunded);
    if (filter.paymentMethodName) {
        const QString method = filter.paymentMethodName->trimmed();
        if (!method.isEmpty()) where.add(QStringLiteral("p.method_name = ?"), {method});
    }
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2 FROM sale_payment_splits p INNER JOIN sales s "
            "ON s.id = p.sale_id WHERE %3 ORDER BY s.created_at DESC, p.id ASC")
            .arg(aliasedColumns(Sale::table(), QStringLiteral("s")),
                 aliasedColumns(SalePaymentSplit::table(), QStringLiteral("p")), where.text());
    std::vector<SaleSplitRecord> records;
    for (const ResultRow& row : session_.select(sql, where.args)) {
        records.push_back({Sale::fromRow(row, QStringLiteral("s")),
                           SalePaymentSplit::fromRow(row, QStringLiteral("p"))});
    }
    return records;
}
