#include "core/database/daos/sale_queries.h"

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/schema/table_info.h"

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
        QStringList marks;
        std::vector<SqliteValue> values;
        for (const QString& status : filter.paymentStatuses) {
            marks << QStringLiteral("?");
            values.emplace_back(status);
        }
        where.add(QStringLiteral("payment_status IN (%1)").arg(marks.join(", ")),
                  std::move(values));
    }
    if (filter.customerId) where.add(QStringLiteral("customer_id = ?"), {*filter.customerId});
    return where;
}

const QString& textAt(const std::vector<SqliteValue>& v, size_t i) {
    static const QString empty;
    const QString* text = std::get_if<QString>(&v[i]);
    return text ? *text : empty;
}

std::optional<QString> optionalTextAt(const std::vector<SqliteValue>& v, size_t i) {
    if (isNull(v[i])) return std::nullopt;
    return textAt(v, i);
}

double moneyAt(const std::vector<SqliteValue>& v, size_t i) {
    return readMoneyValue(v[i], QStringLiteral("sales"), QString());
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
    // The columns in the order the reader below takes them.
    const QString sql =
        QStringLiteral(
            "SELECT id, sale_number, business_id, total_amount, discount_amount, "
            "service_charge_amount, tax_amount, final_amount, payment_method, created_at, user_id, "
            "refunded_at, sale_type, paid_amount, balance_amount, payment_status, order_status, "
            "table_name FROM sales WHERE %1 ORDER BY created_at DESC, rowid ASC")
            .arg(where.text());
    local_date_times::checkZoneBeforeNextUse();
    std::vector<SaleListRow> rows;
    session_.forEachRow(sql, where.args, [&rows](const ResultRow& row) {
        const std::vector<SqliteValue>& v = row.values();
        SaleListRow& r = rows.emplace_back();
        r.id = textAt(v, 0);
        r.saleNumber = textAt(v, 1);
        r.businessId = textAt(v, 2);
        r.totalAmount = moneyAt(v, 3);
        r.discountAmount = moneyAt(v, 4);
        r.serviceChargeAmount = moneyAt(v, 5);
        r.taxAmount = moneyAt(v, 6);
        r.finalAmount = moneyAt(v, 7);
        r.paymentMethod = textAt(v, 8);
        r.createdAt = local_date_times::fromSeconds(std::get<int64_t>(v[9]));
        r.userId = optionalTextAt(v, 10);
        if (const int64_t* refunded = std::get_if<int64_t>(&v[11])) {
            r.refundedAt = local_date_times::fromSeconds(*refunded);
        }
        r.saleType = textAt(v, 12);
        r.paidAmount = moneyAt(v, 13);
        r.balanceAmount = moneyAt(v, 14);
        r.paymentStatus = textAt(v, 15);
        r.orderStatus = textAt(v, 16);
        r.tableName = optionalTextAt(v, 17);
    });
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
