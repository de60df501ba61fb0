/*
 * Rebuilds the business reports row by row in memory. The rows of one business and period are read
 * into ReportInputs, with line items and payments held in hashes by sale id. From the same inputs
 * perLineReportBundle adds up doubles into a finished, sorted bundle, while totalsOf adds up whole
 * minor units into ReportTotals. The order in which rows are read matters: accumulators keep
 * first-seen order and the sorts are stable, so it decides which of two equal rows comes first or
 * survives a cut.
 */
#include "support/report_per_line.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

#include "core/database/db_session.h"
#include "core/database/schema/column_conversions.h"
#include "core/utils/money_minor_units.h"
#include "l10n/app_localizations.h"
#include "support/report_grouped_statements.h"

// The reports' builder and reader as they stood before the sums moved into SQL.

namespace {

// Keys that stand for a missing user or category id inside the string-keyed accumulators. They are
// swapped for localized texts when the rows are built, so they do not reach the bundle.
const QString kUnassigned = QStringLiteral("__unassigned__");
const QString kUncategorized = QStringLiteral("__uncategorized__");

// Revenue comes from the sales' final amounts and cost from their lines, so the month's profit can
// be taken as the difference once all sales are in.
struct MutableTrend {
    int64_t count = 0;
    double revenue = 0;
    double cost = 0;
};

struct MutableTotal {
    int64_t count = 0;
    double amount = 0;
};

// sold, restocked and damaged are positive magnitudes, while net, other and the sums by reason
// keep their sign. Each adjustment goes to net and to exactly one of the other four fields.
struct MutableInventoryMovement {
    int64_t net = 0, sold = 0, restocked = 0, damaged = 0, other = 0;
    std::map<QString, int64_t> byReason;
};

// Keys in first-seen order with their accumulators, so rows with equal sort keys keep a
// predictable order.
template <class T>
struct Ordered {
    // Holds positions in items rather than pointers, so the entries stay valid when the vector
    // grows and moves its elements.
    QHash<QString, int> index;
    std::vector<std::pair<QString, T>> items;
    // Returns the key's accumulator, adding a zeroed one at the end for a new key. The reference
    // lasts until the next new key is added to the same object, since that may reallocate items.
    T& operator[](const QString& key) {
        auto it = index.constFind(key);
        if (it != index.constEnd()) return items[size_t(*it)].second;
        index.insert(key, int(items.size()));
        items.emplace_back(key, T{});
        return items.back().second;
    }
};

// Sorts first and cuts afterwards, so the limit keeps the best rows; without a limit all rows
// stay. Rows that compare equal keep their earlier order, which also settles who gets the last
// place.
template <class Row, class Less>
void sortAndCut(std::vector<Row>& rows, Less less, size_t limit = SIZE_MAX) {
    std::stable_sort(rows.begin(), rows.end(), less);
    if (rows.size() > limit) rows.resize(limit);
}

bool isSoldReason(const QString& code) {
    return code == QLatin1String("pos_sale") || code == QLatin1String("sold_offline");
}

// initial_stock counts as stock coming in here, but the movement report excludes it again at the
// call, so opening stock is not shown as restocking.
bool isStockInReason(const QString& code) {
    static const QStringList codes = {
        QStringLiteral("purchase"),      QStringLiteral("customer_return"),
        QStringLiteral("sale_refund"),   QStringLiteral("received_other"),
        QStringLiteral("initial_stock"), QStringLiteral("correction_add")};
    return codes.contains(code);
}

// Starts with each reported reason at zero, so a product's map has an entry even for reasons it
// had no adjustment for.
std::map<QString, int64_t> zeroReasons() {
    std::map<QString, int64_t> out;
    for (const QString& code : reportReasonCodes()) out[code] = 0;
    return out;
}

}  // namespace

// One pass over the sales fills the accumulators for months, hours, payments, sellers, products
// and categories. Each is then turned into named rows and sorted, and some are cut to a top list.
// Inventory, low stock and expenses follow from their own inputs, independent of the sales.
ReportBundle perLineReportBundle(const ReportInputs& in, const AppLocalizations& texts) {
    // Names an id that has no matching row, such as a product absent from the inputs: the
    // localized unknown text with the id in brackets, so two such ids stay distinguishable.
    auto fallbackName = [&texts](const QString& key) {
        return texts.unknown() + QStringLiteral(" (") + key + QLatin1Char(')');
    };
    // The pointers lead into in.products, which must not change while this hash is in use. If an
    // id occurred twice, the later product would win.
    QHash<QString, const ReportProduct*> products;
    for (const ReportProduct& product : in.products) products.insert(product.id, &product);
    QHash<QString, QString> categories;
    for (const ReportNamed& category : in.categories) categories.insert(category.id, category.name);
    QHash<QString, QString> staff;
    for (const ReportNamed& member : in.staff) staff.insert(member.id, member.name);

    ReportBundle bundle;
    Ordered<MutableTrend> months;
    Ordered<MutableTotal> hours;
    Ordered<MutableTotal> payments;
    Ordered<MutableTotal> sellers;
    struct ProductSales {
        int64_t units = 0;
        double revenue = 0;
        double profit = 0;
    };
    Ordered<ProductSales> productSales;
    struct CategorySales {
        int64_t units = 0;
        double revenue = 0;
    };
    Ordered<CategorySales> categorySales;

    // Local keys per quarter hour of UTC: every zone's offset is a whole number of quarter
    // hours, so one conversion serves all the sales of a quarter.
    struct LocalKeys {
        QString month, hour;
    };
    QHash<qint64, LocalKeys> keysByQuarter;
    // Returns a reference into the hash, to be used before the next call, which may insert and
    // move the entries. The sale loop keeps it for one sale and the accumulators copy the keys
    // they store.
    auto localKeys = [&keysByQuarter](const QDateTime& at) -> const LocalKeys& {
        const qint64 secs = at.toSecsSinceEpoch();
        // Rounds down for times before 1970 too: second -1 gives (-1 - 899) / 900 = -1, where
        // plain division would give 0 and put it in the quarter after its own.
        const qint64 quarter = secs >= 0 ? secs / 900 : (secs - 899) / 900;
        auto it = keysByQuarter.find(quarter);
        if (it != keysByQuarter.end()) return *it;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(quarter * 900, Qt::LocalTime);
        const QDate date = local.date();
        // Zero padding makes the text order of months the same as their date order, which the sort
        // of the trends relies on. A sale at 14:37 local time on 5 March 2024 falls in the quarter
        // starting 14:30 and gets "2024-03" and "14:00".
        LocalKeys keys{QStringLiteral("%1-%2")
                           .arg(date.year(), 4, 10, QLatin1Char('0'))
                           .arg(date.month(), 2, 10, QLatin1Char('0')),
                       QStringLiteral("%1:00").arg(local.time().hour(), 2, 10, QLatin1Char('0'))};
        return *keysByQuarter.insert(quarter, std::move(keys));
    };

    for (const ReportSale& sale : in.sales) {
        const LocalKeys& keys = localKeys(sale.createdAt);
        const QString& monthKey = keys.month;
        const QString& hourKey = keys.hour;
        // The reference is still used for the costs in the line loop below. That holds because no
        // other month is looked up before the next sale.
        MutableTrend& month = months[monthKey];
        month.count += 1;
        month.revenue += sale.finalAmount;
        MutableTotal& hour = hours[hourKey];
        hour.count += 1;
        hour.amount += sale.finalAmount;

        auto lines = in.itemsBySale.constFind(sale.id);
        // A sale without lines still counts in its month, hour, payment method, seller and total
        // revenue; it just adds no product, category or cost.
        if (lines != in.itemsBySale.constEnd()) {
            for (const ReportSaleLine& line : *lines) {
                // A line whose product is not in the inputs still counts. It goes under
                // uncategorized, costs nothing, and so its whole total becomes profit.
                const ReportProduct* product = products.value(line.productId, nullptr);
                ProductSales& sold = productSales[line.productId];
                sold.units += line.quantity;
                sold.revenue += line.total;
                const QString categoryKey =
                    product && product->categoryId ? *product->categoryId : kUncategorized;
                CategorySales& category = categorySales[categoryKey];
                category.revenue += line.total;
                category.units += line.quantity;
                // Cost uses the product's present cost price, not one stored with the sale. Three
                // units at cost 6 sold for a line total of 30 give a cost of 18 and a profit of
                // 12.
                const double cost = product ? double(line.quantity) * product->costPrice : 0.0;
                sold.profit += line.total - cost;
                month.cost += cost;
                bundle.estimatedCost += cost;
            }
        }
        bundle.revenue += sale.finalAmount;

        auto paid = in.paymentsBySale.constFind(sale.id);
        // Without payment lines the sale's own method takes the whole final amount. With them the
        // sale's method is ignored and each line counts once, so a sale split into cash 20 and
        // card 10 adds one to both counts.
        if (paid == in.paymentsBySale.constEnd() || paid->empty()) {
            MutableTotal& method = payments[sale.paymentMethod];
            method.count += 1;
            method.amount += sale.finalAmount;
        } else {
            for (const ReportPaymentLine& line : *paid) {
                MutableTotal& method = payments[line.methodName];
                method.count += 1;
                method.amount += line.amount;
            }
        }

        // Sales without a user are gathered under one key, so the sellers' amounts still add up to
        // the total revenue.
        MutableTotal& seller = sellers[sale.userId.value_or(kUnassigned)];
        seller.count += 1;
        seller.amount += sale.finalAmount;
    }

    // Rows are built per product id, so two products with the same name stay two rows. The units
    // can sum to zero when quantities cancel out, hence the guard on the profit per unit.
    for (const auto& [id, sold] : productSales.items) {
        const ReportProduct* product = products.value(id, nullptr);
        const QString name = product ? product->name : fallbackName(id);
        bundle.topProducts.push_back({name, sold.units, sold.revenue});
        bundle.productProfitability.push_back(
            {name, sold.units, sold.units == 0 ? 0.0 : sold.profit / double(sold.units),
             sold.profit});
    }
    // Must be copied before topProducts is cut; afterwards the worst sellers would be chosen from
    // the ten best. Products without a line in the period appear in neither list.
    bundle.worstProducts = bundle.topProducts;
    sortAndCut(
        bundle.topProducts,
        [](const TopProductRow& a, const TopProductRow& b) { return a.quantity > b.quantity; }, 10);
    sortAndCut(
        bundle.worstProducts,
        [](const TopProductRow& a, const TopProductRow& b) {
            // Among equal quantities the lower revenue is worse: 2 units for 5 come before 2 units
            // for 9.
            if (a.quantity != b.quantity) return a.quantity < b.quantity;
            return a.revenue < b.revenue;
        },
        10);
    sortAndCut(
        bundle.productProfitability,
        [](const ProductProfitabilityRow& a, const ProductProfitabilityRow& b) {
            return a.profit > b.profit;
        },
        10);

    // Months without a sale get no row, so the trend can have gaps.
    for (const auto& [key, month] : months.items) {
        bundle.monthlyTrends.push_back(
            {key, month.count, month.revenue, month.revenue - month.cost});
    }
    sortAndCut(bundle.monthlyTrends, [](const MonthlyTrendRow& a, const MonthlyTrendRow& b) {
        return a.month < b.month;
    });

    for (const auto& [key, hour] : hours.items) {
        bundle.peakHours.push_back({key, hour.count, hour.amount});
    }
    // The eight hours with the most sales, busiest first rather than in clock order. Hours with
    // equal counts stay in the order the sales first reached them.
    sortAndCut(
        bundle.peakHours,
        [](const PeakHourRow& a, const PeakHourRow& b) { return a.salesCount > b.salesCount; }, 8);

    for (const auto& [key, method] : payments.items) {
        bundle.paymentMethods.push_back({key, method.count, method.amount});
    }
    sortAndCut(bundle.paymentMethods, [](const PaymentMethodRow& a, const PaymentMethodRow& b) {
        return a.amount > b.amount;
    });

    for (const auto& [key, seller] : sellers.items) {
        QString name;
        // Tested before the staff lookup, because this key is no staff id and would otherwise be
        // shown as an unknown member.
        if (key == kUnassigned) {
            name = texts.unassigned();
        } else {
            auto it = staff.constFind(key);
            name = it != staff.constEnd() ? *it : fallbackName(key);
        }
        bundle.staffPerformance.push_back(
            {name, seller.amount, seller.count,
             seller.count == 0 ? 0.0 : seller.amount / double(seller.count)});
    }
    sortAndCut(bundle.staffPerformance,
               [](const StaffPerformanceRow& a, const StaffPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });

    for (const auto& [key, category] : categorySales.items) {
        QString name;
        if (key == kUncategorized) {
            name = texts.uncategorized();
        } else {
            auto it = categories.constFind(key);
            name = it != categories.constEnd() ? *it : fallbackName(key);
        }
        bundle.categoryPerformance.push_back({name, category.revenue, category.units});
    }
    sortAndCut(bundle.categoryPerformance,
               [](const CategoryPerformanceRow& a, const CategoryPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });

    // Adjustments are first summed per product, then the rows are made by walking the products, so
    // equal rows follow catalogue order and adjustments of products not in the list drop out.
    QHash<QString, MutableInventoryMovement> movements;
    for (const AdjustmentSnapshot& adjustment : in.adjustments) {
        auto it = movements.find(adjustment.productId);
        if (it == movements.end()) {
            it = movements.insert(adjustment.productId, MutableInventoryMovement{});
            it->byReason = zeroReasons();
        }
        MutableInventoryMovement& m = *it;
        const int64_t delta = adjustment.quantityDelta;
        const QString& reason = adjustment.reasonCode;
        m.net += delta;
        // A reason outside the reported codes gets its own entry here. It is not copied to the
        // row, but its quantity still counts in net and other.
        m.byReason[reason] += delta;
        // The reason and the sign decide together, and what fits no case lands in other with its
        // sign. A pos_sale of -3 adds 3 to sold, a purchase of 10 adds 10 to restocked, while
        // damaged +2 and initial_stock +50 both go to other.
        if (isSoldReason(reason) && delta < 0) {
            m.sold += -delta;
        } else if (reason == QLatin1String("damaged") && delta < 0) {
            m.damaged += -delta;
        } else if (isStockInReason(reason) && reason != QLatin1String("initial_stock") &&
                   delta > 0) {
            m.restocked += delta;
        } else {
            m.other += delta;
        }
    }
    for (const ReportProduct& product : in.products) {
        auto it = movements.constFind(product.id);
        if (it == movements.constEnd()) continue;
        const MutableInventoryMovement& m = *it;
        // Leaves out products with nothing to show, including those whose other adjustments cancel
        // out, such as +5 and -5.
        if (m.sold <= 0 && m.restocked <= 0 && m.damaged <= 0 && m.other == 0) continue;
        InventoryMovementRow row;
        row.name = product.name;
        for (const QString& code : reportReasonCodes()) {
            auto value = m.byReason.find(code);
            row.byReason[code] = value == m.byReason.end() ? 0 : value->second;
        }
        // Takes the net change off the stock to get the opening stock, then applies the movements
        // again. With stock 20, 10 restocked and 3 sold, net is 7, the opening is 13 and the
        // result is 13 + 10 - 3 = 20. Since the four groups add up to net, the result equals
        // stockQty.
        row.closingStock = (product.stockQty - m.net) + m.restocked + m.other - m.sold - m.damaged;
        // Sums magnitudes so that sales and restocking do not cancel out. Within other, opposite
        // signs have already been netted.
        row.totalMoved = m.sold + m.restocked + m.damaged + std::llabs(m.other);
        bundle.inventoryMovement.push_back(std::move(row));
    }
    sortAndCut(bundle.inventoryMovement,
               [](const InventoryMovementRow& a, const InventoryMovementRow& b) {
                   return a.totalMoved > b.totalMoved;
               });

    // Strictly below the threshold: with a threshold of 10, a stock of 9 is listed and 10 is not.
    // Services and products without stock tracking are left out whatever their quantity.
    for (const ReportProduct& product : in.products) {
        if (product.tracksStock && !product.isService &&
            product.stockQty < int64_t(in.lowStockThreshold)) {
            bundle.lowStock.push_back({product.name, product.stockQty, in.lowStockThreshold});
        }
    }
    sortAndCut(bundle.lowStock,
               [](const LowStockRow& a, const LowStockRow& b) { return a.stockQty < b.stockQty; });

    Ordered<double> expenseTotals;
    for (const ReportExpense& expense : in.expenses) {
        bundle.expensesTotal += expense.amount;
        expenseTotals[expense.category] += expense.amount;
    }
    for (const auto& [category, amount] : expenseTotals.items) {
        bundle.expenseCategories.push_back({category, amount});
    }
    sortAndCut(bundle.expenseCategories,
               [](const ExpenseCategoryRow& a, const ExpenseCategoryRow& b) {
                   return a.amount > b.amount;
               });

    bundle.salesCount = int64_t(in.sales.size());
    bundle.grossProfit = bundle.revenue - bundle.estimatedCost;
    // Expenses come off here and not in grossProfit, so the two differ by exactly the period's
    // expenses.
    bundle.netProfit = bundle.revenue - bundle.estimatedCost - bundle.expensesTotal;
    bundle.lowStockThreshold = in.lowStockThreshold;
    return bundle;
}

namespace {

// A floating-point value loses its fraction, so 7.9 becomes 7; NULL, text and other types become
// 0.
int64_t integerOf(const SqliteValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return int64_t(*d);
    return 0;
}

QString textOf(const SqliteValue& value) {
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return QString();
}

// Keeps NULL apart from an empty text, which textOf does not. The user and category ids need this,
// as a missing one forms its own group.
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
    // The values in args stand in the order of the question marks in where. A statement that uses
    // both must name the sales table s and add no placeholder of its own unless it extends args to
    // match.
    QString where;
    std::vector<SqliteValue> args;
};

SaleScope saleScope(const QString& businessId, const ReportPeriod& period) {
    SaleScope scope;
    // Sales in any other order status are left out, and so are their lines and payments, since all
    // three statements share this clause.
    scope.where = QStringLiteral("s.business_id = ? AND s.order_status = 'closed'");
    scope.args.emplace_back(businessId);
    // The start is included and the end excluded, so adjoining periods do not share a sale. A
    // missing bound leaves that side open.
    if (period.from) {
        scope.where += QStringLiteral(" AND s.created_at >= ?");
        scope.args.emplace_back(dateTimeToSeconds(*period.from));
    }
    if (period.to) {
        scope.where += QStringLiteral(" AND s.created_at < ?");
        scope.args.emplace_back(dateTimeToSeconds(*period.to));
    }
    // Three cases: unset takes all sales, true only refunded ones, false only those not refunded.
    if (period.refunded) {
        scope.where += *period.refunded ? QStringLiteral(" AND s.refunded_at IS NOT NULL")
                                        : QStringLiteral(" AND s.refunded_at IS NULL");
    }
    return scope;
}

// created_at >= from AND created_at < to on a column of the given name.
void addPeriod(QString& where, std::vector<SqliteValue>& args, const QString& column,
               const ReportPeriod& period) {
    // Appends to the clause and the values together, so the values already in args must belong to
    // the placeholders already in where. The column name goes into the SQL text itself and must be
    // a fixed name.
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

// Fills the inputs with one statement per table. The period limits sales, expenses and
// adjustments, while products, categories and staff are read whole for the business because they
// serve as lookups.
ReportInputs queryPerLineReportInputs(DbSession& s, const QString& businessId,
                                      const ReportPeriod& period, int lowStockThreshold) {
    ReportInputs in;
    in.lowStockThreshold = lowStockThreshold;
    const SaleScope scope = saleScope(businessId, period);
    // The sales list's own order and filter, read column by column: its times stay in UTC,
    // so a month of sales costs no local-time conversion per row (the bundle converts once
    // per quarter hour).
    s.forEachRow(QStringLiteral("SELECT s.id, CAST(s.final_amount AS INTEGER), s.payment_method, "
                                "s.created_at, s.user_id FROM sales s WHERE %1 "
                                "ORDER BY s.created_at DESC, s.rowid ASC")
                     .arg(scope.where),
                 scope.args, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     in.sales.push_back({textOf(v[0]), moneyOf(v[1]), textOf(v[2]),
                                         QDateTime::fromSecsSinceEpoch(integerOf(v[3]), Qt::UTC),
                                         optionalTextOf(v[4])});
                 });

    // Joins back to the sales to apply the same filter, then gathers the lines by sale id. A sale
    // without lines gets no entry, which readers of the hash must allow for.
    s.forEachRow(
        QStringLiteral("SELECT i.sale_id, i.product_id, i.quantity, "
                       "CAST(i.total AS INTEGER) FROM sales s "
                       "JOIN sale_items i ON i.sale_id = s.id WHERE %1 ORDER BY i.rowid")
            .arg(scope.where),
        scope.args, [&in](const ResultRow& row) {
            const auto& v = row.values();
            in.itemsBySale[textOf(v[0])].push_back({textOf(v[1]), integerOf(v[2]), moneyOf(v[3])});
        });
    s.forEachRow(QStringLiteral("SELECT p.sale_id, p.method_name, CAST(p.amount AS INTEGER) "
                                "FROM sales s JOIN sale_payment_splits p ON p.sale_id = s.id "
                                "WHERE %1 ORDER BY p.id")
                     .arg(scope.where),
                 scope.args, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     in.paymentsBySale[textOf(v[0])].push_back({textOf(v[1]), moneyOf(v[2])});
                 });

    // The columns are read by position, so the select list and the indexes below must change
    // together. Row order matters as well: it settles ties in the inventory and low-stock lists.
    s.forEachRow(QStringLiteral("SELECT id, name, CAST(cost_price AS INTEGER), stock_qty, "
                                "category_id, is_service, tracks_stock FROM products "
                                "WHERE business_id = ? ORDER BY rowid"),
                 {businessId}, [&in](const ResultRow& row) {
                     const auto& v = row.values();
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

    // Deleted expenses are left out, and the period applies to the expense date.
    QString expenseWhere = QStringLiteral("business_id = ? AND deleted_at IS NULL");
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
    s.forEachRow(QStringLiteral("SELECT product_id, quantity_delta, reason_code FROM "
                                "stock_adjustments WHERE %1 ORDER BY created_at, rowid")
                     .arg(adjustmentWhere),
                 adjustmentArgs, [&in](const ResultRow& row) {
                     const auto& v = row.values();
                     in.adjustments.push_back({textOf(v[0]), integerOf(v[1]), textOf(v[2])});
                 });
    return in;
}

// Goes over the sales twice: the first pass finds the quarter hours, from which the months are
// derived, and the second assigns lines to those months. The ordered maps make the output order
// depend on the keys instead of the order of the rows.
ReportTotals totalsOf(const ReportInputs& in) {
    QHash<QString, const ReportProduct*> products;
    for (const ReportProduct& product : in.products) products.insert(product.id, &product);
    QHash<QString, QString> staff;
    for (const ReportNamed& member : in.staff) staff.insert(member.id, member.name);
    // Amounts are converted one by one before adding, so the sums are exact integers and gather no
    // floating-point error.
    auto minor = [](double major) { return toMinorUnits(major); };

    ReportTotals totals;
    std::map<int64_t, ReportSalesSlot> saleQuarters;
    // Keyed by month first and product id second, so the rows come out month by month. The same
    // product sold in two months gives two rows.
    std::map<std::pair<size_t, QString>, ReportProductMonth> sold;
    std::map<QString, ReportKeyedTotal> payments;
    std::map<std::optional<QString>, ReportKeyedTotal> sellers;
    for (const ReportSale& sale : in.sales) {
        // Number of the quarter hour since 1970 in UTC: second 5400 gives 6.
        const int64_t quarter = sale.createdAt.toSecsSinceEpoch() / 900;
        ReportSalesSlot& slot = saleQuarters[quarter];
        slot.quarter = quarter;
        slot.salesCount += 1;
        slot.finalMinor += minor(sale.finalAmount);
    }
    for (const auto& [quarter, slot] : saleQuarters) totals.saleQuarters.push_back(slot);
    // Needs the finished list of quarters, which is why the months cannot be worked out in the
    // first loop.
    totals.months = reportMonthsOfQuarters(totals.saleQuarters);
    for (const ReportSale& sale : in.sales) {
        const size_t month = reportMonthOf(totals.months, sale.createdAt.toSecsSinceEpoch());
        for (const ReportSaleLine& line : in.itemsBySale.value(sale.id)) {
            const ReportProduct* product = products.value(line.productId, nullptr);
            ReportProductMonth& row = sold[{month, line.productId}];
            row.month = month;
            row.productId = line.productId;
            row.units += line.quantity;
            row.revenueMinor += minor(line.total);
            // Without a matching product the row keeps its defaults: not in the catalogue, no
            // name, cost 0. Its units and revenue are counted all the same.
            if (product) {
                row.inCatalogue = true;
                row.name = product->name;
                row.costMinor = minor(product->costPrice);
                row.categoryId = product->categoryId;
            }
        }
        const std::vector<ReportPaymentLine> paid = in.paymentsBySale.value(sale.id);
        // The same rule as in the bundle: the sale's own method counts only when there are no
        // payment lines.
        if (paid.empty()) {
            ReportKeyedTotal& method = payments[sale.paymentMethod];
            method.key = sale.paymentMethod;
            method.count += 1;
            method.amountMinor += minor(sale.finalAmount);
        }
        for (const ReportPaymentLine& line : paid) {
            ReportKeyedTotal& method = payments[line.methodName];
            method.key = line.methodName;
            method.count += 1;
            method.amountMinor += minor(line.amount);
        }
        // The key stays optional, so sales without a user form one group with an empty key instead
        // of a marker text.
        ReportKeyedTotal& seller = sellers[sale.userId];
        seller.key = sale.userId;
        seller.count += 1;
        seller.amountMinor += minor(sale.finalAmount);
        // The name is set only for a known staff member, which leaves sellers with an unknown id
        // recognisable by the missing name.
        if (sale.userId && staff.contains(*sale.userId)) seller.name = staff.value(*sale.userId);
    }
    // One object serves all the months, because it remembers which product ids it has already
    // placed in the totals.
    ReportProductMonths productSales(totals);
    for (const auto& [id, row] : sold) productSales.add(row);
    for (const auto& [key, row] : payments) totals.payments.push_back(row);
    for (const auto& [key, row] : sellers) totals.sellers.push_back(row);
    totals.categories = in.categories;

    for (const ReportProduct& product : in.products) {
        // Gains and losses of one reason are summed apart, since the sign decides how a movement
        // is classed. A pos_sale of -5 and one of +2 stay two sums; as a single -3 the gain would
        // be lost from other.
        std::map<std::pair<QString, bool>, int64_t> sums;
        for (const AdjustmentSnapshot& a : in.adjustments) {
            if (a.productId == product.id)
                sums[{a.reasonCode, a.quantityDelta > 0}] += a.quantityDelta;
        }
        if (sums.empty()) continue;
        // Taken before the product is appended, so it is the index the product is about to get;
        // the movements refer to it by that index.
        const auto place = uint32_t(totals.movedProducts.size());
        totals.movedProducts.push_back({product.id, product.name, product.stockQty});
        for (const auto& [key, delta] : sums) totals.movements.push_back({place, key.first, delta});
    }
    std::map<QString, int64_t> expenses;
    for (const ReportExpense& expense : in.expenses)
        expenses[expense.category] += minor(expense.amount);
    for (const auto& [category, amount] : expenses) totals.expenses.push_back({category, amount});

    for (const ReportProduct& product : in.products) {
        if (product.tracksStock && !product.isService && product.stockQty < in.lowStockThreshold) {
            totals.lowStock.push_back({product.name, product.stockQty, in.lowStockThreshold});
        }
    }
    // Lowest stock first, with ties in catalogue order, matching the order of the bundle's
    // low-stock list.
    std::stable_sort(
        totals.lowStock.begin(), totals.lowStock.end(),
        [](const LowStockRow& a, const LowStockRow& b) { return a.stockQty < b.stockQty; });
    totals.lowStockThreshold = in.lowStockThreshold;
    return totals;
}
