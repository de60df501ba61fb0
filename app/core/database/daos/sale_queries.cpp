#include "core/database/daos/sale_queries.h"

#include <algorithm>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/schema/table_info.h"
#include "core/database/sql_id_slices.h"
#include "core/utils/money_minor_units.h"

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

SqlStatementText SaleQueries::saleListStatement(const QString& businessId,
                                                const SaleFilterArgs& filter) {
    Where where = closedSalesWhere(businessId, filter);
    // Newest first as the business's time index holds them read backwards (same second: the
    // latest stored first), so SQLite sorts nothing; the reader turns each second's run back
    // into storage order. The columns in the order the reader takes them; the business and
    // the order status are the ones the condition asks for, so not read again.
    return {QStringLiteral(
                "SELECT id, sale_number, total_amount, discount_amount, service_charge_amount, "
                "tax_amount, final_amount, payment_method, created_at, user_id, refunded_at, "
                "sale_type, paid_amount, balance_amount, payment_status, table_name FROM sales "
                "WHERE %1 ORDER BY created_at DESC, rowid DESC")
                .arg(where.text()),
            std::move(where.args)};
}

void SaleQueries::forEachSaleListRow(const QString& businessId, const SaleFilterArgs& filter,
                                     const std::function<void(SaleListRow&&)>& take,
                                     const std::function<void(size_t)>& turnLast) {
    const SqlStatementText statement = saleListStatement(businessId, filter);
    // Read by position straight from the statement: a month of a busy shop is thousands of
    // rows, and a row of named values per sale cost more than the query itself.
    const auto text = [](const SqliteStatement& st, int i) {
        return st.columnIsText(i) ? st.columnText(i) : QString();
    };
    const auto optionalText = [](const SqliteStatement& st, int i) -> std::optional<QString> {
        if (st.columnIsNull(i)) return std::nullopt;
        return st.columnIsText(i) ? st.columnText(i) : QString();
    };
    // Amounts are whole minor units; anything else stored takes the checked way.
    const auto money = [](const SqliteStatement& st, int i) {
        if (st.columnIsInteger(i)) return MoneyMinorUnitsConverter::fromSql(st.columnInt64(i));
        return readMoneyValue(st.column(i), QStringLiteral("sales"), QString());
    };
    // Rows of one second come latest stored first; the caller turns each such run back.
    size_t runOfSecond = 0;
    int64_t secondRead = 0;
    const QString closed = QStringLiteral("closed");
    session_.forEachStatementRow(statement.sql, statement.args, [&](const SqliteStatement& st) {
        const int64_t createdAt = st.columnInt64(8);
        if (runOfSecond > 0 && createdAt != secondRead) {
            if (runOfSecond > 1) turnLast(runOfSecond);
            runOfSecond = 0;
        }
        secondRead = createdAt;
        ++runOfSecond;
        SaleListRow r;
        r.id = text(st, 0);
        r.saleNumber = text(st, 1);
        r.businessId = businessId;
        r.totalAmount = money(st, 2);
        r.discountAmount = money(st, 3);
        r.serviceChargeAmount = money(st, 4);
        r.taxAmount = money(st, 5);
        r.finalAmount = money(st, 6);
        r.paymentMethod = text(st, 7);
        r.createdAt = local_date_times::fromSeconds(createdAt);
        r.userId = optionalText(st, 9);
        if (st.columnIsInteger(10))
            r.refundedAt = local_date_times::fromSeconds(st.columnInt64(10));
        r.saleType = text(st, 11);
        r.paidAmount = money(st, 12);
        r.balanceAmount = money(st, 13);
        r.paymentStatus = text(st, 14);
        r.orderStatus = closed;
        r.tableName = optionalText(st, 15);
        take(std::move(r));
    });
    if (runOfSecond > 1) turnLast(runOfSecond);
}

std::vector<SaleListRow> SaleQueries::listSaleRowsFiltered(const QString& businessId,
                                                           const SaleFilterArgs& filter) {
    std::vector<SaleListRow> rows;
    forEachSaleListRow(
        businessId, filter, [&rows](SaleListRow&& row) { rows.push_back(std::move(row)); },
        [&rows](size_t last) { std::reverse(rows.end() - std::ptrdiff_t(last), rows.end()); });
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
