#include "features/dashboard/data/repositories/report_totals_query.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "core/database/db_session.h"
#include "core/database/schema/column_conversions.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "features/dashboard/data/repositories/report_text_keys.h"

namespace {

int64_t integerOf(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return int64_t(*d);
    return 0;
}

QString textOf(const SqliteValue& value) {
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return QString();
}

// The period's sales, each once. Money columns hold whole minor units; the sums stay
// integers, so no figure drifts.
const QString kSales = QStringLiteral(
    "SELECT CAST(s.created_at AS INTEGER), CAST(s.final_amount AS INTEGER), s.user_id, "
    "s.payment_method, s.id FROM sales s WHERE %1");

// The payment lines of the period's sales, found from each sale through the lines' sale
// index; or, for a period that holds much of the file's sales, every payment line of the
// file in storage order, each kept when its sale is one of the period's. A sale without
// payment lines counts under its own method with its final amount, a split sale once per
// line.
const QString kPayments = QStringLiteral(
    "SELECT p.sale_id, p.method_name, CAST(p.amount AS INTEGER) FROM sales s CROSS JOIN "
    "sale_payment_splits p ON p.sale_id = s.id WHERE %1");
const QString kPaymentsWhole = QStringLiteral(
    "SELECT p.sale_id, p.method_name, CAST(p.amount AS INTEGER) "
    "FROM sale_payment_splits p NOT INDEXED");

// Every line of the period's sales, found from its sale through the lines' sale index.
const QString kLines = QStringLiteral(
    "SELECT CAST(s.created_at AS INTEGER), i.product_id, CAST(i.quantity AS INTEGER), "
    "CAST(i.total AS INTEGER) FROM sales s CROSS JOIN sale_items i ON i.sale_id = s.id "
    "WHERE %1");
// Or every line of the file in storage order, each kept when its sale is one of the period's:
// for a period that holds much of the file's sales, one pass instead of a look into the
// index and the table for each sale and line.
const QString kLinesWhole = QStringLiteral(
    "SELECT i.sale_id, i.product_id, CAST(i.quantity AS INTEGER), CAST(i.total AS INTEGER) "
    "FROM sale_items i NOT INDEXED");

const QString kMovements = QStringLiteral(
    "SELECT a.product_id, a.reason_code, CAST(a.quantity_delta AS INTEGER) "
    "FROM stock_adjustments a WHERE a.business_id = ?1 AND a.created_at >= ?2 AND "
    "a.created_at < ?3");
const QString kMovementsWhole = QStringLiteral(
    "SELECT a.product_id, a.reason_code, CAST(a.quantity_delta AS INTEGER) "
    "FROM stock_adjustments a NOT INDEXED WHERE a.business_id = ?1 AND a.created_at >= ?2 "
    "AND a.created_at < ?3");
const QString kSalesSize = QStringLiteral("SELECT MAX(rowid) FROM sales");

// The report reads most pages of a period once (the lines' and payment lines' sale indexes at
// a random place for each sale): in a cache of SQLite's default size, which recycles its
// pages, a month costs a third less than in the connection's large one, where each page read
// is memory that must first be found and cleared.
const QString kReportCacheSize = QStringLiteral("PRAGMA cache_size = -2048");

// What the report needs of a product; read for each product the period names, or for the
// whole catalogue in one pass when it names many (a busy month sells most of it).
const QString kProductScan = QStringLiteral(
    "SELECT id, name, CAST(cost_price AS INTEGER), category_id, CAST(stock_qty AS INTEGER), "
    "rowid FROM products NOT INDEXED WHERE business_id = ?1");
const QString kProductLookup = QStringLiteral(
    "SELECT id, name, CAST(cost_price AS INTEGER), category_id, CAST(stock_qty AS INTEGER), "
    "rowid FROM products WHERE id = ?2 AND business_id = ?1");

const QString kCatalogueSize = QStringLiteral("SELECT MAX(rowid) FROM products");

const QString kStaff =
    QStringLiteral("SELECT id, display_name FROM staff_users WHERE business_id = ?1");

const QString kExpenses = QStringLiteral(
    "SELECT e.category, SUM(CAST(e.amount AS INTEGER)) FROM expenses e WHERE "
    "e.business_id = ?1 AND e.expense_date >= ?2 AND e.expense_date < ?3 AND "
    "e.deleted_at IS NULL GROUP BY 1");

const QString kCategories =
    QStringLiteral("SELECT id, name FROM categories WHERE business_id = ?1 ORDER BY rowid");

const QString kLowStock = QStringLiteral(
    "SELECT name, CAST(stock_qty AS INTEGER) FROM products WHERE business_id = ?1 AND "
    "is_service = 0 AND stock_qty < ?4 AND tracks_stock <> 0 ORDER BY stock_qty, rowid");

// Counts and amounts by key, in the order the keys come first.
class KeyedTotals {
public:
    void add(int key, int64_t amount) {
        // Keys count up from ReportTextKeys::kNull: the place of a key's total is its own number.
        const size_t at = size_t(key + 1);
        if (at >= places_.size()) places_.resize(at + 1, -1);
        if (places_[at] < 0) {
            places_[at] = int(totals_.size());
            totals_.push_back({key, 0, 0});
        }
        Total& total = totals_[size_t(places_[at])];
        ++total.count;
        total.amount += amount;
    }
    // The totals by key text, nulls first, as SQL groups them.
    std::vector<ReportKeyedTotal> rows(const ReportTextKeys& keys) const {
        std::vector<ReportKeyedTotal> out;
        out.reserve(totals_.size());
        for (const Total& total : totals_)
            out.push_back({keys.text(total.key), total.count, total.amount, std::nullopt});
        std::sort(out.begin(), out.end(), [](const ReportKeyedTotal& a, const ReportKeyedTotal& b) {
            if (!a.key || !b.key) return !a.key && b.key;
            return a.key->toUtf8() < b.key->toUtf8();
        });
        return out;
    }

private:
    struct Total {
        int key;
        int64_t count;
        int64_t amount;
    };
    std::vector<int> places_;  // by key + 1: the total's index, or -1
    std::vector<Total> totals_;
};

struct ProductRow {
    bool inCatalogue = false;
    QString name;
    int64_t costMinor = 0;
    std::optional<QString> categoryId;
    int64_t stockQty = 0;
    int64_t rowid = 0;
};

// A catalogue's products share a few categories: each category id is made into a text once.
ProductRow productRowOf(const SqliteStatement& row, ReportTextKeys& categories) {
    return {true,
            row.columnText(1),
            row.columnInt64(2),
            categories.text(categories.of(row, 3)),
            row.columnInt64(4),
            row.columnInt64(5)};
}

// The products of `ids` as the business's catalogue holds them, by key, and the keys of
// those it holds in the catalogue's order.
struct CatalogueRows {
    std::vector<ProductRow> byKey;
    std::vector<int> inOrder;
};

CatalogueRows readProducts(DbSession& s, const QString& businessId, const ReportTextKeys& ids,
                           std::optional<size_t> lookupsAtMost) {
    ReportTextKeys categories;
    CatalogueRows out;
    out.byKey.resize(ids.size());
    if (ids.size() == 0) return out;
    if (!lookupsAtMost)
        lookupsAtMost = size_t(s.selectInt(kCatalogueSize) / kReportRowsReadPerLookup);
    // A pass over the table reads it in the catalogue's order as a rule: then nothing is sorted.
    bool inRowidOrder = true;
    const auto keep = [&](int key, const SqliteStatement& row) {
        ProductRow& product = out.byKey[size_t(key)];
        const bool readBefore = product.inCatalogue;
        product = productRowOf(row, categories);
        if (readBefore) return;
        if (!out.inOrder.empty() && out.byKey[size_t(out.inOrder.back())].rowid > product.rowid)
            inRowidOrder = false;
        out.inOrder.push_back(key);
    };
    if (ids.size() > *lookupsAtMost) {
        s.forEachStatementRow(kProductScan, {businessId}, [&](const SqliteStatement& row) {
            const int key = ids.find(row.columnUtf8(0));
            if (key != ReportTextKeys::kNull) keep(key, row);
        });
    } else {
        for (size_t key = 0; key < ids.size(); ++key) {
            s.forEachStatementRow(kProductLookup, {businessId, *ids.text(int(key))},
                                  [&](const SqliteStatement& row) { keep(int(key), row); });
        }
    }
    if (!inRowidOrder) {
        std::sort(out.inOrder.begin(), out.inOrder.end(), [&out](int a, int b) {
            return out.byKey[size_t(a)].rowid < out.byKey[size_t(b)].rowid;
        });
    }
    return out;
}

// The connection's page cache at the report's size while the report reads, then at its own
// size again.
class ReportCacheSize {
public:
    ReportCacheSize(DbSession& s, const QString& reportSize)
        : s_(s), own_(s.selectInt(QStringLiteral("PRAGMA cache_size"))) {
        s_.execute(reportSize);
    }
    ~ReportCacheSize() {
        try {
            s_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(own_));
        } catch (...) {
            // The size is a matter of speed only; the job's own failure, if any, tells more.
        }
    }
    ReportCacheSize(const ReportCacheSize&) = delete;
    ReportCacheSize& operator=(const ReportCacheSize&) = delete;

private:
    DbSession& s_;
    const int64_t own_;
};

// The entry of a key that counts up from ReportTextKeys::kNull, grown as keys come.
template <class T>
T& placeOf(std::vector<T>& byKey, int key, const T& none = T()) {
    const size_t at = size_t(key + 1);
    if (at >= byKey.size()) byKey.resize(std::max(at + 1, byKey.size() * 2), none);
    return byKey[at];
}

// A sale's key from its id, for rows that name their sale. A sale's rows come together, and
// the sales in the order they were read, as a rule (the same walk of the sales' index, or
// the file's storage order for rows read whole): the sale of the row before and the one
// after the last found are tried first, the ids' table only when both differ.
class SaleLookup {
public:
    explicit SaleLookup(const ReportByteKeys& sales) : sales_(sales) {}
    int of(std::string_view sale) {
        if (sale == last_) return key_;
        last_.assign(sale);
        if (size_t(next_) < sales_.size() && sales_.bytes(next_) == sale) {
            key_ = next_;
        } else {
            key_ = sales_.find(sale);
        }
        if (key_ != ReportByteKeys::kNone) next_ = key_ + 1;
        return key_;
    }

private:
    const ReportByteKeys& sales_;
    std::string last_;
    int key_ = ReportByteKeys::kNone;
    int next_ = 0;
};

// What a row that names a product carries from its reading to its sums.
struct ProductNamed {
    std::string id;
    bool null = false;
    uint64_t hash = 0;
    int key = ReportTextKeys::kNull;
};

// Rows that name a product, its key looked up kDepth rows after the row is read and the row
// added to its product's sums kDepth rows after that, in the order read. A year names
// thousands of products at random: the slot of a product's id, and then its sums, are each
// asked into the cache when first known, and are there when used, while SQLite reads the rows
// between instead of the row waiting on memory twice.
template <class Item, class Prefetch, class Add>
class ProductLookAhead {
public:
    ProductLookAhead(ReportTextKeys& keys, Prefetch prefetch, Add add)
        : keys_(keys), prefetch_(prefetch), add_(add) {}

    // The item of the next row, its product read from `column`, for the caller to fill in.
    Item& push(const SqliteStatement& row, int column) {
        Item& item = ring_[read_ % ring_.size()];
        if (read_ >= ring_.size()) add_(item);  // the row of 2 * kDepth rows before
        item.null = row.columnIsNull(column);
        if (!item.null) {
            const std::string_view bytes = row.columnUtf8(column);
            item.id.assign(bytes);
            item.hash = ReportByteKeys::hashOf(bytes);
            keys_.prefetch(item.hash);
        }
        if (read_ >= kDepth) lookUp(ring_[(read_ - kDepth) % ring_.size()]);
        ++read_;
        return item;
    }
    // The rows not yet added, in the order read.
    void finish() {
        for (size_t n = read_ > ring_.size() ? read_ - ring_.size() : 0; n < read_; ++n) {
            Item& item = ring_[n % ring_.size()];
            if (n + kDepth >= read_) lookUp(item);
            add_(item);
        }
        read_ = 0;
    }

private:
    static constexpr size_t kDepth = 8;
    void lookUp(Item& item) {
        item.key = item.null ? ReportTextKeys::kNull : keys_.of(item.id, item.hash);
        prefetch_(item.key);
    }

    ReportTextKeys& keys_;
    Prefetch prefetch_;
    Add add_;
    std::array<Item, 2 * kDepth> ring_;
    size_t read_ = 0;
};

template <class Item, class Prefetch, class Add>
ProductLookAhead<Item, Prefetch, Add> productLookAhead(ReportTextKeys& keys, Prefetch prefetch,
                                                       Add add) {
    return {keys, prefetch, add};
}

}  // namespace

QString reportSaleScope(const ReportPeriod& period) {
    QString where = QStringLiteral(
        "s.business_id = ?1 AND s.created_at >= ?2 AND s.created_at < ?3 AND "
        "s.order_status = 'closed'");
    if (period.refunded) {
        where += *period.refunded ? QStringLiteral(" AND s.refunded_at IS NOT NULL")
                                  : QStringLiteral(" AND s.refunded_at IS NULL");
    }
    return where;
}

std::vector<SqliteValue> reportScopeArgs(const QString& businessId, const ReportPeriod& period) {
    return {businessId,
            period.from ? dateTimeToSeconds(*period.from) : std::numeric_limits<int64_t>::min(),
            period.to ? dateTimeToSeconds(*period.to) : std::numeric_limits<int64_t>::max()};
}

ReportStatements reportTotalsStatements(const ReportPeriod& period) {
    const QString scope = reportSaleScope(period);
    return {kReportCacheSize, kSales.arg(scope), kPayments.arg(scope),
            kPaymentsWhole,   kLines.arg(scope), kLinesWhole,
            kMovements,       kMovementsWhole,   kSalesSize,
            kProductScan,     kProductLookup,    kCatalogueSize,
            kStaff,           kCategories,       kExpenses,
            kLowStock};
}

ReportReadsWhole reportReadsWhole(int64_t periodSales, int64_t salesBound) {
    if (periodSales < kReportSalesReadWholeFrom) return {};
    return {periodSales * kReportShareReadWhole > salesBound,
            periodSales * kReportMovementsShareReadWhole.second >
                salesBound * kReportMovementsShareReadWhole.first};
}

namespace {

// The period's sales, each once, by the sale's key.
struct SaleRead {
    int64_t at;
    int64_t finalMinor;
    int method;
    bool paidInLines = false;
};

// What the sales statement gave: the sales with their ids, and the texts and sums of their
// sellers and methods.
struct SalesRead {
    ReportByteKeys saleIds;  // for their payment lines and for the lines read whole
    std::vector<SaleRead> sales;
    ReportTextKeys sellers, methods;
    KeyedTotals bySeller;
};

// The sales: the quarter hours and the sellers, and each sale's own method and amount for
// when it has no payment lines. The quarter hours and months go into `in`.
void readSales(DbSession& s, const QString& sql, const std::vector<SqliteValue>& args,
               SalesRead& out, ReportTotals& in) {
    QHash<qint64, int> quarterIndex;
    s.forEachStatementRow(sql, args, [&](const SqliteStatement& row) {
        out.saleIds.push(row.columnUtf8(4));  // the table's key: each sale once
        const int64_t at = row.columnInt64(0);
        const int64_t finalMinor = row.columnInt64(1);
        out.sales.push_back({at, finalMinor, out.methods.of(row, 3)});
        out.bySeller.add(out.sellers.of(row, 2), finalMinor);
        const int64_t quarter = at / 900;
        if (!in.saleQuarters.empty() && in.saleQuarters.back().quarter == quarter) {
            ++in.saleQuarters.back().salesCount;  // the sales come in time order as a rule
            in.saleQuarters.back().finalMinor += finalMinor;
            return;
        }
        auto found = quarterIndex.constFind(quarter);
        if (found == quarterIndex.constEnd()) {
            found = quarterIndex.insert(quarter, int(in.saleQuarters.size()));
            in.saleQuarters.push_back({quarter, 0, 0});
        }
        ReportSalesSlot& slot = in.saleQuarters[size_t(*found)];
        ++slot.salesCount;
        slot.finalMinor += finalMinor;
    });
    std::sort(
        in.saleQuarters.begin(), in.saleQuarters.end(),
        [](const ReportSalesSlot& a, const ReportSalesSlot& b) { return a.quarter < b.quarter; });
    in.months = reportMonthsOfQuarters(in.saleQuarters);
}

// The payment lines by method; a null in a line stands for its sale's own method or amount.
// A sale without payment lines counts under its own method with its final amount.
void readPayments(DbSession& s, const QString& sql, const std::vector<SqliteValue>& args,
                  SalesRead& sales, ReportTotals& in) {
    KeyedTotals byMethod;
    SaleLookup paymentSale(sales.saleIds);
    s.forEachStatementRow(sql, args, [&](const SqliteStatement& row) {
        const int key = paymentSale.of(row.columnUtf8(0));
        if (key == ReportByteKeys::kNone) return;  // another sale's
        SaleRead& sale = sales.sales[size_t(key)];
        sale.paidInLines = true;
        byMethod.add(row.columnIsNull(1) ? sale.method : sales.methods.of(row, 1),
                     row.columnIsNull(2) ? sale.finalMinor : row.columnInt64(2));
    });
    for (const SaleRead& sale : sales.sales) {
        if (!sale.paidInLines) byMethod.add(sale.method, sale.finalMinor);
    }
    in.payments = byMethod.rows(sales.methods);
}

// The sellers' totals, each under the staff member's name where the business has one.
void readSellers(DbSession& s, const QString& sql, const QString& businessId,
                 const SalesRead& sales, ReportTotals& in) {
    in.sellers = sales.bySeller.rows(sales.sellers);
    QHash<QString, QString> staffNames;
    s.forEachStatementRow(sql, {businessId}, [&](const SqliteStatement& row) {
        if (!row.columnIsNull(1)) staffNames.insert(row.columnText(0), row.columnText(1));
    });
    for (ReportKeyedTotal& seller : in.sellers) {
        if (!seller.key) continue;
        const auto name = staffNames.constFind(*seller.key);
        if (name != staffNames.constEnd()) seller.name = *name;
    }
}

// The lines by month and product, summed as they are read. Each product keeps its latest
// month open beside it, with its running sums: while the lines come in time order, a line
// touches its product's open month alone. When the product's next month comes, the open one
// is closed: appended to the groups, whose end is in the cache, where going back to a group
// made long before would fetch it from memory (a year or all time holds a group for each
// product and month). The closed groups of a product are chained from its latest month
// back, for lines out of time order. finish() closes every open month.
struct LineGroups {
    static constexpr uint32_t kNoMonth = std::numeric_limits<uint32_t>::max();
    struct Group {
        uint32_t month;
        int product;
        int older;  // the product's closed group of the month before, or -1
        int64_t units = 0;
        int64_t revenue = 0;
    };
    struct Head {
        uint32_t month = kNoMonth;  // the open month, if any
        int closed = -1;            // the product's latest closed group, or -1
        int64_t units = 0;          // the open month's sums
        int64_t revenue = 0;
    };
    std::vector<Group> groups;
    std::vector<Head> heads;  // by product key + 1

    void add(int product, uint32_t month, int64_t units, int64_t revenue) {
        Head& head = placeOf(heads, product);
        if (head.month == month) {
            head.units += units;
            head.revenue += revenue;
            return;
        }
        if (head.month == kNoMonth || head.month < month) {
            close(head, product);
            head.month = month;
            head.units = units;
            head.revenue = revenue;
            return;
        }
        // An older month than the open one (lines out of time order): along the chain.
        int newer = -1;
        int group = head.closed;
        while (group >= 0 && groups[size_t(group)].month > month) {
            newer = group;
            group = groups[size_t(group)].older;
        }
        if (group >= 0 && groups[size_t(group)].month == month) {
            groups[size_t(group)].units += units;
            groups[size_t(group)].revenue += revenue;
            return;
        }
        const int made = int(groups.size());
        groups.push_back({month, product, group, units, revenue});
        (newer < 0 ? head.closed : groups[size_t(newer)].older) = made;
    }
    // Every open month into the groups.
    void finish() {
        for (size_t at = 0; at < heads.size(); ++at) close(heads[at], int(at) - 1);
    }
    void prefetch(int product) const {
        if (size_t(product + 1) < heads.size()) __builtin_prefetch(&heads[size_t(product + 1)]);
    }
    bool sold(int product) const {
        if (size_t(product + 1) >= heads.size()) return false;
        const Head& head = heads[size_t(product + 1)];
        return head.month != kNoMonth || head.closed >= 0;
    }

private:
    void close(Head& head, int product) {
        if (head.month == kNoMonth) return;
        groups.push_back({head.month, product, head.closed, head.units, head.revenue});
        head.closed = int(groups.size() - 1);
        head.month = kNoMonth;
    }
};

// `whole`: the statement reads every line of the file, each with its sale's id instead of the
// sale's time, and those of other sales are passed over.
LineGroups readLines(DbSession& s, const QString& sql, const std::vector<SqliteValue>& args,
                     bool whole, const SalesRead& sales, const std::vector<ReportMonth>& months,
                     ReportTextKeys& productIds) {
    LineGroups lines;
    int64_t lineTime = std::numeric_limits<int64_t>::min();
    uint32_t lineMonth = 0;
    SaleLookup lineSale(sales.saleIds);
    struct Line : ProductNamed {
        uint32_t month = 0;
        int64_t units = 0;
        int64_t revenue = 0;
    };
    auto ahead = productLookAhead<Line>(
        productIds, [&lines](int product) { lines.prefetch(product); },
        [&lines](const Line& line) { lines.add(line.key, line.month, line.units, line.revenue); });
    s.forEachStatementRow(sql, args, [&](const SqliteStatement& row) {
        int64_t at = 0;
        if (whole) {
            const int sale = lineSale.of(row.columnUtf8(0));
            if (sale == ReportByteKeys::kNone) return;  // another sale's
            at = sales.sales[size_t(sale)].at;
        } else {
            at = row.columnInt64(0);
        }
        if (at != lineTime) {
            lineTime = at;
            lineMonth = months.empty() ? 0 : uint32_t(reportMonthOf(months, at));
        }
        Line& line = ahead.push(row, 1);
        line.month = lineMonth;
        line.units = row.columnInt64(2);
        line.revenue = row.columnInt64(3);
    });
    ahead.finish();
    lines.finish();
    return lines;
}

// The stock adjustments by product, reason and sign (a zero counts with the negatives), each
// product's few groups chained. A product's adjustments mostly repeat the reason and sign of
// the one before (a sale after a sale): the group of its last one is kept beside the product
// with the sums not yet in it, so such an adjustment touches its product alone, not a group
// at a random place of a year's. finish() puts every product's sums into their groups.
struct MovementGroups {
    struct Group {
        int product;
        int reason;
        bool rising;
        int previous;
        int64_t delta = 0;
    };
    struct Head {
        int latest = -1;  // the product's latest group, or -1
        int last = -1;    // the group of its last adjustment, or -1
        int reason = 0;   // that group's reason and sign
        bool rising = false;
        int64_t delta = 0;  // that group's sums not yet in it
    };
    ReportTextKeys reasons;
    std::vector<Group> groups;
    std::vector<Head> heads;  // by product key + 1

    void add(int product, int reason, int64_t delta) {
        const bool rising = delta > 0;
        Head& head = placeOf(heads, product);
        if (head.last >= 0 && head.reason == reason && head.rising == rising) {
            head.delta += delta;
            return;
        }
        settle(head);
        int group = head.latest;
        while (group >= 0 &&
               (groups[size_t(group)].reason != reason || groups[size_t(group)].rising != rising))
            group = groups[size_t(group)].previous;
        if (group < 0) {
            group = int(groups.size());
            groups.push_back({product, reason, rising, head.latest});
            head.latest = group;
        }
        head.last = group;
        head.reason = reason;
        head.rising = rising;
        head.delta = delta;
    }
    void finish() {
        for (Head& head : heads) settle(head);
    }
    void prefetch(int product) const {
        if (size_t(product + 1) < heads.size()) __builtin_prefetch(&heads[size_t(product + 1)]);
    }
    int latestOf(int product) const {
        return size_t(product + 1) < heads.size() ? heads[size_t(product + 1)].latest : -1;
    }

private:
    void settle(Head& head) {
        if (head.last < 0) return;
        groups[size_t(head.last)].delta += head.delta;
        head.delta = 0;
    }
};

MovementGroups readMovements(DbSession& s, const QString& sql, const std::vector<SqliteValue>& args,
                             ReportTextKeys& productIds) {
    MovementGroups out;
    struct Movement : ProductNamed {
        int reason = 0;
        int64_t delta = 0;
    };
    auto ahead = productLookAhead<Movement>(
        productIds, [&out](int product) { out.prefetch(product); },
        [&out](const Movement& m) { out.add(m.key, m.reason, m.delta); });
    s.forEachStatementRow(sql, args, [&](const SqliteStatement& row) {
        if (row.columnIsNull(0)) return;  // names no product of the catalogue
        Movement& movement = ahead.push(row, 0);
        movement.reason = out.reasons.of(row, 1);
        movement.delta = row.columnInt64(2);
    });
    ahead.finish();
    out.finish();
    return out;
}

// Each product the lines name once, in the order the lines name them first (a null id among
// them), and their groups by the products' places.
void addSoldProducts(ReportTotals& in, const ReportTextKeys& productIds,
                     const std::vector<ProductRow>& products, const LineGroups& lines) {
    static const ProductRow notListed;
    std::vector<uint32_t> places(productIds.size() + 1);  // by product key + 1
    in.products.reserve(productIds.size() + 1);
    for (int key = ReportTextKeys::kNull; key < int(productIds.size()); ++key) {
        if (!lines.sold(key)) continue;
        places[size_t(key + 1)] = uint32_t(in.products.size());
        const ProductRow& product =
            key == ReportTextKeys::kNull ? notListed : products[size_t(key)];
        in.products.push_back({productIds.textOrEmpty(key), product.inCatalogue,
                               product.inCatalogue ? product.name : QString(), product.costMinor,
                               product.categoryId});
    }
    in.productSales.reserve(lines.groups.size());
    for (const LineGroups::Group& group : lines.groups) {
        in.productSales.push_back(
            {places[size_t(group.product + 1)], group.month, group.units, group.revenue});
    }
}

// The listed products moved, in the catalogue's order, each with its groups.
void addMovedProducts(ReportTotals& in, const ReportTextKeys& productIds,
                      const CatalogueRows& catalogue, const MovementGroups& movements) {
    in.movedProducts.reserve(catalogue.inOrder.size());
    in.movements.reserve(movements.groups.size());
    for (const int key : catalogue.inOrder) {
        const int latest = movements.latestOf(key);
        if (latest < 0) continue;
        const auto place = uint32_t(in.movedProducts.size());
        const ProductRow& product = catalogue.byKey[size_t(key)];
        in.movedProducts.push_back({productIds.textOrEmpty(key), product.name, product.stockQty});
        for (int group = latest; group >= 0; group = movements.groups[size_t(group)].previous) {
            const MovementGroups::Group& sums = movements.groups[size_t(group)];
            in.movements.push_back({place, movements.reasons.textOrEmpty(sums.reason), sums.delta});
        }
    }
}

// The business's categories, the period's expenses by category and the tracked goods under
// the low-stock threshold.
void readCategoriesExpensesAndLowStock(DbSession& s, const ReportStatements& statements,
                                       const QString& businessId,
                                       const std::vector<SqliteValue>& args, int lowStockThreshold,
                                       ReportTotals& in) {
    s.forEachRow(statements.categories, {businessId}, [&in](const ResultRow& row) {
        in.categories.push_back({textOf(row.values()[0]), textOf(row.values()[1])});
    });
    s.forEachRow(statements.expenses, args, [&in](const ResultRow& row) {
        in.expenses.push_back({textOf(row.values()[0]), integerOf(row.values()[1])});
    });
    std::vector<SqliteValue> lowStockArgs = args;
    lowStockArgs.emplace_back(int64_t(lowStockThreshold));
    s.forEachRow(statements.lowStock, lowStockArgs, [&in, lowStockThreshold](const ResultRow& row) {
        const auto& v = row.values();
        in.lowStock.push_back({textOf(v[0]), integerOf(v[1]), int64_t(lowStockThreshold)});
    });
}

}  // namespace

ReportTotals queryReportTotals(DbSession& s, const QString& businessId, const ReportPeriod& period,
                               int lowStockThreshold, std::optional<size_t> productLookupsAtMost,
                               std::optional<bool> readTablesWhole) {
    ReportTotals in;
    in.lowStockThreshold = lowStockThreshold;
    const ReportStatements statements = reportTotalsStatements(period);
    const std::vector<SqliteValue> args = reportScopeArgs(businessId, period);
    const ReportCacheSize cacheSize(s, statements.cacheSize);

    SalesRead sales;
    readSales(s, statements.sales, args, sales, in);
    const ReportReadsWhole whole =
        readTablesWhole
            ? ReportReadsWhole{*readTablesWhole, *readTablesWhole}
            : reportReadsWhole(int64_t(sales.sales.size()), s.selectInt(statements.salesSize));
    const std::vector<SqliteValue> noArgs;
    readPayments(s, whole.lines ? statements.paymentsWhole : statements.payments,
                 whole.lines ? noArgs : args, sales, in);
    readSellers(s, statements.staff, businessId, sales, in);

    ReportTextKeys productIds;
    const LineGroups lines =
        readLines(s, whole.lines ? statements.linesWhole : statements.lines,
                  whole.lines ? noArgs : args, whole.lines, sales, in.months, productIds);
    const MovementGroups movements = readMovements(
        s, whole.movements ? statements.movementsWhole : statements.movements, args, productIds);

    const CatalogueRows catalogue = readProducts(s, businessId, productIds, productLookupsAtMost);
    addSoldProducts(in, productIds, catalogue.byKey, lines);
    addMovedProducts(in, productIds, catalogue, movements);
    readCategoriesExpensesAndLowStock(s, statements, businessId, args, lowStockThreshold, in);
    return in;
}
