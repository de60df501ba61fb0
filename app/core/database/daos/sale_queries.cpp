#include "core/database/daos/sale_queries.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/database/schema/column_conversions.h"
#include "core/database/schema/local_date_times.h"
#include "core/database/schema/table_info.h"
#include "core/database/sql_id_slices.h"
#include "core/utils/money_minor_units.h"
#include "core/utils/utf8_text.h"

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
    // A payment set aside here that waits to be sent is no longer the sale's.
    return session_.selectRows<SalePaymentSplit>(
        QStringLiteral("SELECT * FROM sale_payment_splits WHERE sale_id = ? AND id NOT IN "
                       "(SELECT id FROM set_aside_payments WHERE sale_id = ?) ORDER BY id ASC"),
        {saleId, saleId});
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

namespace {

// The texts that most rows of one read repeat (the payment method, the cashier, the sale's
// type and status, the table): each such column keeps the few it met last, and a row that
// repeats one gets that same text, shared, instead of a new one made and later freed.
class RepeatedTexts {
public:
    QString text(std::string_view utf8) {
        // Most often the row before's, so that one is looked at first.
        for (size_t i = 0, at = last_; i < used_; ++i, at = (at + 1) % used_) {
            if (kept_[at].utf8 == utf8) {
                last_ = at;
                return kept_[at].text;
            }
        }
        QString made = utf8Text(utf8.data(), qsizetype(utf8.size()));
        if (utf8.size() > kLongest) return made;
        last_ = used_ < kept_.size() ? used_++ : (last_ + 1) % kept_.size();
        kept_[last_].utf8.assign(utf8);
        kept_[last_].text = made;
        return made;
    }

private:
    // A cashier's id is a UUID; anything much longer is not a repeated value.
    static constexpr size_t kLongest = 64;
    struct Kept {
        std::string utf8;
        QString text;
    };
    std::array<Kept, 8> kept_;
    size_t used_ = 0;
    size_t last_ = 0;
};

}  // namespace

void SaleQueries::forEachSaleListRow(const QString& businessId, const SaleFilterArgs& filter,
                                     const std::function<void(SaleListRow&&)>& take,
                                     const std::function<void(size_t)>& turnLast) {
    const SqlStatementText statement = saleListStatement(businessId, filter);
    // Read by position straight from the statement, each column fetched once: a month of a
    // busy shop is thousands of rows, and a row of named values per sale cost more than the
    // query itself. A text column that holds something else reads as an empty text, a
    // nullable one that holds nothing as none.
    const auto text = [](const SqliteColumn& c) {
        if (!c.isText()) return QString();
        const std::string_view utf8 = c.utf8();
        return utf8Text(utf8.data(), qsizetype(utf8.size()));
    };
    const auto repeated = [](const SqliteColumn& c, RepeatedTexts& texts) {
        return c.isText() ? texts.text(c.utf8()) : QString();
    };
    const auto optionalRepeated = [&](const SqliteColumn& c,
                                      RepeatedTexts& texts) -> std::optional<QString> {
        if (c.isNull()) return std::nullopt;
        return repeated(c, texts);
    };
    // Amounts are whole minor units; anything else stored takes the checked way.
    const auto money = [](const SqliteStatement& st, int i) {
        const SqliteColumn c = st.columnAt(i);
        if (c.isInteger()) return MoneyMinorUnitsConverter::fromSql(c.int64());
        return readMoneyValue(st.column(i), QStringLiteral("sales"), QString());
    };
    RepeatedTexts paymentMethods, users, saleTypes, paymentStatuses, tables;
    // Rows of one second come latest stored first; the caller turns each such run back.
    size_t runOfSecond = 0;
    int64_t secondRead = 0;
    const QString closed = QStringLiteral("closed");
    // The list is read again after every change, its rows in the same order.
    thread_local local_date_times::ListTimes listTimes;
    bool started = false;
    // One row filled anew for each sale (every field set), its texts moved on by the taker.
    SaleListRow r;
    session_.forEachStatementRow(statement.sql, statement.args, [&](const SqliteStatement& st) {
        if (!started) listTimes.startRead();
        started = true;
        const int64_t createdAt = st.columnAt(8).int64();
        if (runOfSecond > 0 && createdAt != secondRead) {
            if (runOfSecond > 1) turnLast(runOfSecond);
            runOfSecond = 0;
        }
        secondRead = createdAt;
        ++runOfSecond;
        r.id = text(st.columnAt(0));
        r.saleNumber = text(st.columnAt(1));
        r.businessId = businessId;
        r.totalAmount = money(st, 2);
        r.discountAmount = money(st, 3);
        r.serviceChargeAmount = money(st, 4);
        r.taxAmount = money(st, 5);
        r.finalAmount = money(st, 6);
        r.paymentMethod = repeated(st.columnAt(7), paymentMethods);
        r.createdAt = listTimes.fromSeconds(createdAt);
        r.userId = optionalRepeated(st.columnAt(9), users);
        const SqliteColumn refunded = st.columnAt(10);
        r.refundedAt = refunded.isInteger()
                           ? std::optional(local_date_times::fromSeconds(refunded.int64()))
                           : std::nullopt;
        r.saleType = repeated(st.columnAt(11), saleTypes);
        r.paidAmount = money(st, 12);
        r.balanceAmount = money(st, 13);
        r.paymentStatus = repeated(st.columnAt(14), paymentStatuses);
        r.orderStatus = closed;
        r.tableName = optionalRepeated(st.columnAt(15), tables);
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
    return SaleDetailRecord{*std::move(sale), itemsForSale(saleId), paymentSplitsForSale(saleId),
                            balance_settlings::setAsidePayments(session_, saleId)};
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
