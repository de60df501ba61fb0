#include "features/dashboard/domain/reports/report_bundle.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/database/schema/local_date_times.h"
#include "core/utils/local_day.h"
#include "core/utils/money_minor_units.h"
#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "l10n/app_localizations.h"

namespace {

const QString kUnassigned = QStringLiteral("__unassigned__");
const QString kUncategorized = QStringLiteral("__uncategorized__");

// The 13 report codes' sums by their place in reportReasonCodes(); codes outside them
// count in the buckets only.
struct MutableInventoryMovement {
    int64_t net = 0, sold = 0, restocked = 0, damaged = 0, other = 0;
    std::array<int64_t, 13> byCode{};
};

// Keys in first-seen order with their accumulators, so rows with equal sort keys keep a
// predictable order.
template <class T>
struct Ordered {
    QHash<QString, int> index;
    std::vector<std::pair<QString, T>> items;
    T& operator[](const QString& key) {
        auto it = index.constFind(key);
        if (it != index.constEnd()) return items[size_t(*it)].second;
        index.insert(key, int(items.size()));
        items.emplace_back(key, T{});
        return items.back().second;
    }
};

// The first `limit` items in the order `less` gives, without sorting the rest.
template <class T, class Less>
std::vector<const T*> firstOf(const std::vector<T>& items, Less less, size_t limit) {
    std::vector<const T*> order;
    order.reserve(items.size());
    for (const T& item : items) order.push_back(&item);
    const size_t count = std::min(limit, order.size());
    std::partial_sort(order.begin(), order.begin() + ptrdiff_t(count), order.end(),
                      [&less](const T* a, const T* b) { return less(*a, *b); });
    order.resize(count);
    return order;
}

template <class Row, class Less>
void sortAndCut(std::vector<Row>& rows, Less less, size_t limit = SIZE_MAX) {
    std::stable_sort(rows.begin(), rows.end(), less);
    if (rows.size() > limit) rows.resize(limit);
}

bool isSoldReason(const QString& code) {
    return code == QLatin1String("pos_sale") || code == QLatin1String("sold_offline");
}

bool isStockInReason(const QString& code) {
    static const QStringList codes = {
        QStringLiteral("purchase"),      QStringLiteral("customer_return"),
        QStringLiteral("sale_refund"),   QStringLiteral("received_other"),
        QStringLiteral("initial_stock"), QStringLiteral("correction_add")};
    return codes.contains(code);
}

// What a reason code counts as: its place among the 13 (or none) and its bucket.
struct ReasonKind {
    int place = -1;
    bool sold = false, damaged = false, restocked = false;
};

ReasonKind reasonKindOf(const QString& reason) {
    // The few codes of a report, each looked at once.
    static const QHash<QString, int> places = [] {
        QHash<QString, int> out;
        for (int i = 0; i < reportReasonCodes().size(); ++i) out.insert(reportReasonCodes()[i], i);
        return out;
    }();
    ReasonKind kind;
    if (const auto place = places.constFind(reason); place != places.constEnd())
        kind.place = *place;
    kind.sold = isSoldReason(reason);
    kind.damaged = reason == QLatin1String("damaged");
    kind.restocked = isStockInReason(reason) && reason != QLatin1String("initial_stock");
    return kind;
}

// The kinds of the codes of a report's sums. They name a handful of codes, whose texts share
// their data from one sum to the next as a rule: each is then told without reading it.
class ReasonKinds {
public:
    const ReasonKind& of(const QString& reason) {
        for (const auto& [code, kind] : known_) {
            if (code.isSharedWith(reason)) return kind;
        }
        // Kept, so no other text can take its data while it is compared with.
        if (known_.size() < kKept) return known_.emplace_back(reason, reasonKindOf(reason)).second;
        other_ = reasonKindOf(reason);
        return other_;
    }

private:
    static constexpr size_t kKept = 16;
    std::vector<std::pair<QString, ReasonKind>> known_;
    ReasonKind other_;
};

// One adjustment, or a sum of adjustments of one sign, into exactly one bucket.
void addMovement(MutableInventoryMovement& m, const ReasonKind& kind, int64_t delta) {
    m.net += delta;
    if (kind.place >= 0) m.byCode[size_t(kind.place)] += delta;
    if (kind.sold && delta < 0) {
        m.sold += -delta;
    } else if (kind.damaged && delta < 0) {
        m.damaged += -delta;
    } else if (kind.restocked && delta > 0) {
        m.restocked += delta;
    } else {
        m.other += delta;
    }
}

// Sorts (value, place) pairs given in place order by value, highest first, equal values in
// place order: a counting sort on each byte of the value, lowest byte first, for as many bytes
// as the highest value has. A year's products move a few hundred units each, so that is one
// or two passes, where comparisons of many equal values would each be a guess.
void rankHighestFirst(std::vector<std::pair<uint64_t, uint32_t>>& items) {
    uint64_t highest = 0;
    for (const auto& item : items) highest = std::max(highest, item.first);
    std::vector<std::pair<uint64_t, uint32_t>> sorted(items.size());
    for (int shift = 0; shift < 64 && (highest >> shift) != 0; shift += 8) {
        std::array<size_t, 257> starts{};
        // Highest first: the counts are of the byte's complement.
        const auto digit = [shift](uint64_t value) { return 255 - ((value >> shift) & 255); };
        for (const auto& item : items) ++starts[digit(item.first) + 1];
        for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
        for (const auto& item : items) sorted[starts[digit(item.first)]++] = item;
        items.swap(sorted);
    }
}

}  // namespace

std::vector<ReportMonth> reportMonthsOfQuarters(const std::vector<ReportSalesSlot>& quarters) {
    std::vector<ReportMonth> months;
    if (quarters.empty()) return months;
    const QDate firstDay =
        localDateOf(QDateTime::fromSecsSinceEpoch(quarters.front().quarter * 900));
    const QDate lastDay = localDateOf(QDateTime::fromSecsSinceEpoch(quarters.back().quarter * 900));
    for (QDate month(firstDay.year(), firstDay.month(), 1); month <= lastDay;
         month = month.addMonths(1)) {
        months.push_back({startOfLocalDay(month).toSecsSinceEpoch(),
                          QStringLiteral("%1-%2")
                              .arg(month.year(), 4, 10, QLatin1Char('0'))
                              .arg(month.month(), 2, 10, QLatin1Char('0'))});
    }
    return months;
}

size_t reportMonthOf(const std::vector<ReportMonth>& months, int64_t moment) {
    const auto after =
        std::upper_bound(months.begin(), months.end(), moment,
                         [](int64_t at, const ReportMonth& month) { return at < month.start; });
    return after == months.begin() ? 0 : size_t(after - months.begin() - 1);
}

size_t ReportReasonTotals::placeOf(const QString& code) {
    const qsizetype place = reportReasonCodes().indexOf(code);
    if (place < 0) throw std::out_of_range("not a report reason code");
    return size_t(place);
}

const QStringList& reportReasonCodes() {
    static const QStringList codes = {
        QStringLiteral("purchase"),         QStringLiteral("customer_return"),
        QStringLiteral("sale_refund"),      QStringLiteral("received_other"),
        QStringLiteral("initial_stock"),    QStringLiteral("correction_add"),
        QStringLiteral("pos_sale"),         QStringLiteral("expired"),
        QStringLiteral("damaged"),          QStringLiteral("theft"),
        QStringLiteral("sold_offline"),     QStringLiteral("disposed"),
        QStringLiteral("correction_remove")};
    return codes;
}

namespace {

// The key of an hour of the day: 09:00.
const QString& hourKey(int hour) {
    static const QStringList keys = [] {
        QStringList out;
        for (int h = 0; h < 24; ++h) out << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return keys[hour];
}

// The local hour of a quarter hour of UTC; a year holds thousands of quarters, each
// converted through the date-times that reading rows makes.
int hourOf(int64_t quarter) { return local_date_times::fromSeconds(quarter * 900).time().hour(); }

double major(int64_t minor) { return fromMinorUnits(minor); }

}  // namespace

namespace {

// A part of the totals for the bundle: moved out when the totals are the bundle's to take.
template <class T>
std::remove_const_t<T> taken(T& value) {
    if constexpr (std::is_const_v<T>) {
        return value;
    } else {
        return std::move(value);
    }
}

// "Unknown (key)": a name the report's rows name but no longer find.
QString fallbackNameOf(const AppLocalizations& texts, const QString& key) {
    return texts.unknown() + QStringLiteral(" (") + key + QLatin1Char(')');
}

// Counts and sums of one month or hour of the day, in minor units.
struct MinorTrend {
    bool used = false;
    int64_t count = 0, revenue = 0, cost = 0;
};

// The sales by the month's place in the totals' months and by the hour of the day: no text
// is looked up.
struct SalesByTime {
    std::vector<MinorTrend> months;
    std::array<MinorTrend, 24> hours{};
    std::vector<int> hourOrder;  // the hours in the order first seen
    int64_t salesCount = 0;
    int64_t revenueMinor = 0;
};

SalesByTime salesByTimeOf(const ReportTotals& in) {
    SalesByTime out;
    out.months.resize(in.months.size());
    for (const ReportSalesSlot& slot : in.saleQuarters) {
        if (in.months.empty()) break;  // inconsistent totals: no month holds the sales
        MinorTrend& month = out.months[reportMonthOf(in.months, slot.quarter * 900)];
        month.used = true;
        month.count += slot.salesCount;
        month.revenue += slot.finalMinor;
        const int hourOfDay = hourOf(slot.quarter);
        MinorTrend& hour = out.hours[size_t(hourOfDay)];
        if (!hour.used) out.hourOrder.push_back(hourOfDay);
        hour.used = true;
        hour.count += slot.salesCount;
        hour.revenue += slot.finalMinor;
        out.salesCount += slot.salesCount;
        out.revenueMinor += slot.finalMinor;
    }
    return out;
}

// A product's sales over the period, by its place in the totals' products.
struct ProductSales {
    const ReportSoldProduct* product = nullptr;
    int64_t units = 0, revenue = 0, cost = 0;
};

// The products sold, in the order they come first, with their cost added to their months;
// the cost of them all.
std::vector<ProductSales> productSalesOf(const ReportTotals& in, std::vector<MinorTrend>& months,
                                         int64_t& costMinor) {
    std::vector<ProductSales> productSales(in.products.size());
    for (const ReportProductSales& sold : in.productSales) {
        if (sold.product >= in.products.size()) continue;  // inconsistent totals
        const ReportSoldProduct& listed = in.products[sold.product];
        const int64_t cost = listed.inCatalogue ? sold.units * listed.costMinor : 0;
        ProductSales& product = productSales[sold.product];
        product.product = &listed;
        product.units += sold.units;
        product.revenue += sold.revenueMinor;
        product.cost += cost;
        if (sold.month < months.size()) {
            months[sold.month].used = true;
            months[sold.month].cost += cost;
        }
        costMinor += cost;
    }
    std::erase_if(productSales, [](const ProductSales& sold) { return !sold.product; });
    return productSales;
}

// The best and worst sellers and the most profitable products. Only the ranked few become
// rows: a year sells most of the catalogue.
void addProductRankings(ReportBundle& bundle, const std::vector<ProductSales>& productSales,
                        const AppLocalizations& texts) {
    auto nameOf = [&texts](const ProductSales& sold) {
        return sold.product->inCatalogue ? sold.product->name
                                         : fallbackNameOf(texts, sold.product->productId);
    };
    auto topRow = [&nameOf](const ProductSales* sold) {
        return TopProductRow{nameOf(*sold), sold->units, major(sold->revenue)};
    };
    using Sold = ProductSales;
    for (const Sold* item : firstOf(
             productSales, [](const Sold&a, const Sold&b) { return a.units > b.units; }, 10)) {
        bundle.topProducts.push_back(topRow(item));
    }
    for (const Sold* item : firstOf(
             productSales,
             [](const Sold&a, const Sold&b) {
                 if (a.units != b.units) return a.units < b.units;
                 return a.revenue < b.revenue;
             },
             10)) {
        bundle.worstProducts.push_back(topRow(item));
    }
    for (const Sold* item : firstOf(
             productSales,
             [](const Sold&a, const Sold&b) { return a.revenue - a.cost > b.revenue - b.cost; },
             10)) {
        const double profit = major(item->revenue - item->cost);
        bundle.productProfitability.push_back(
            {nameOf(*item), item->units, item->units == 0 ? 0.0 : profit / double(item->units),
             profit});
    }
}

// The months oldest first, and the busiest hours of the day.
void addTrends(ReportBundle& bundle, const ReportTotals& in, const SalesByTime& sales) {
    for (size_t i = 0; i < sales.months.size(); ++i) {
        const MinorTrend& month = sales.months[i];
        if (!month.used) continue;
        bundle.monthlyTrends.push_back({in.months[i].key, month.count, major(month.revenue),
                                        major(month.revenue - month.cost)});
    }
    sortAndCut(bundle.monthlyTrends, [](const MonthlyTrendRow& a, const MonthlyTrendRow& b) {
        return a.month < b.month;
    });

    for (int hourOfDay : sales.hourOrder) {
        const MinorTrend& hour = sales.hours[size_t(hourOfDay)];
        bundle.peakHours.push_back({hourKey(hourOfDay), hour.count, major(hour.revenue)});
    }
    sortAndCut(
        bundle.peakHours,
        [](const PeakHourRow& a, const PeakHourRow& b) { return a.salesCount > b.salesCount; }, 8);
}

// The payments by method and the sales by seller.
void addPaymentsAndSellers(ReportBundle& bundle, const ReportTotals& in,
                           const AppLocalizations& texts) {
    for (const ReportKeyedTotal& method : in.payments) {
        bundle.paymentMethods.push_back(
            {method.key.value_or(QString()), method.count, major(method.amountMinor)});
    }
    sortAndCut(bundle.paymentMethods, [](const PaymentMethodRow& a, const PaymentMethodRow& b) {
        return a.amount > b.amount;
    });

    for (const ReportKeyedTotal& seller : in.sellers) {
        const QString name = !seller.key   ? texts.unassigned()
                             : seller.name ? *seller.name
                                           : fallbackNameOf(texts, *seller.key);
        const double revenue = major(seller.amountMinor);
        bundle.staffPerformance.push_back(
            {name, revenue, seller.count,
             seller.count == 0 ? 0.0 : revenue / double(seller.count)});
    }
    sortAndCut(bundle.staffPerformance,
               [](const StaffPerformanceRow& a, const StaffPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });
}

// The products' sales by their category, under the category's name.
void addCategories(ReportBundle& bundle, const ReportTotals& in,
                   const std::vector<ProductSales>& productSales, const AppLocalizations& texts) {
    struct CategorySales {
        int64_t units = 0, revenue = 0;
    };
    Ordered<CategorySales> categorySales;
    for (const ProductSales& sold : productSales) {
        const ReportSoldProduct& product = *sold.product;
        CategorySales& category =
            categorySales[product.inCatalogue && product.categoryId ? *product.categoryId
                                                                    : kUncategorized];
        category.units += sold.units;
        category.revenue += sold.revenue;
    }
    QHash<QString, QString> categories;
    for (const ReportNamed& category : in.categories) categories.insert(category.id, category.name);
    for (const auto& [key, category] : categorySales.items) {
        QString name;
        if (key == kUncategorized) {
            name = texts.uncategorized();
        } else {
            auto it = categories.constFind(key);
            name = it != categories.constEnd() ? *it : fallbackNameOf(texts, key);
        }
        bundle.categoryPerformance.push_back({name, major(category.revenue), category.units});
    }
    sortAndCut(bundle.categoryPerformance,
               [](const CategoryPerformanceRow& a, const CategoryPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });
}

// Each moved product's sums, by its place. The products are ranked first, most moved first,
// and only then made into rows, in that order: a year moves most of the catalogue, and its
// rows are large. What a row takes of its product is taken beside its sums in one pass over
// the products, so the rows are made from this thread's memory alone.
template <class Totals>
void addInventoryMovement(ReportBundle& bundle, Totals& in) {
    struct Moved {
        MutableInventoryMovement m;
        QString name;
        int64_t stockQty = 0;
    };
    std::vector<Moved> moved(in.movedProducts.size());
    ReasonKinds kinds;
    for (const ReportMovement& movement : in.movements) {
        if (movement.product >= moved.size()) continue;  // inconsistent totals
        addMovement(moved[movement.product].m, kinds.of(movement.reasonCode), movement.delta);
    }
    std::vector<std::pair<uint64_t, uint32_t>> ranked;  // units moved, place
    ranked.reserve(moved.size());
    for (size_t place = 0; place < moved.size(); ++place) {
        Moved& product = moved[place];
        const MutableInventoryMovement& m = product.m;
        if (m.sold <= 0 && m.restocked <= 0 && m.damaged <= 0 && m.other == 0) continue;
        product.name = taken(in.movedProducts[place].name);
        product.stockQty = in.movedProducts[place].stockQty;
        ranked.emplace_back(uint64_t(m.sold + m.restocked + m.damaged + std::llabs(m.other)),
                            uint32_t(place));
    }
    rankHighestFirst(ranked);
    bundle.inventoryMovement.reserve(ranked.size());
    for (const auto& [units, place] : ranked) {
        Moved& product = moved[place];
        const MutableInventoryMovement& m = product.m;
        InventoryMovementRow& row = bundle.inventoryMovement.emplace_back();
        row.name = std::move(product.name);
        for (size_t code = 0; code < m.byCode.size(); ++code)
            row.byReason.atPlace(code) = m.byCode[code];
        row.closingStock = (product.stockQty - m.net) + m.restocked + m.other - m.sold - m.damaged;
        row.totalMoved = int64_t(units);
    }
}

// The expenses by category, largest first; their total.
int64_t addExpenses(ReportBundle& bundle, const ReportTotals& in) {
    int64_t expensesMinor = 0;
    for (const ReportExpenseTotal& expense : in.expenses) {
        expensesMinor += expense.amountMinor;
        bundle.expenseCategories.push_back({expense.category, major(expense.amountMinor)});
    }
    bundle.expensesTotal = major(expensesMinor);
    sortAndCut(bundle.expenseCategories,
               [](const ExpenseCategoryRow& a, const ExpenseCategoryRow& b) {
                   return a.amount > b.amount;
               });
    return expensesMinor;
}

template <class Totals>
ReportBundle bundleOf(Totals& in, const AppLocalizations& texts) {
    ReportBundle bundle;
    // The hours below see a change of the zone since the last report.
    local_date_times::checkZoneBeforeNextUse();

    SalesByTime sales = salesByTimeOf(in);
    bundle.salesCount = sales.salesCount;
    const int64_t revenueMinor = sales.revenueMinor;
    int64_t costMinor = 0;
    const std::vector<ProductSales> productSales = productSalesOf(in, sales.months, costMinor);
    bundle.revenue = major(revenueMinor);
    bundle.estimatedCost = major(costMinor);

    addProductRankings(bundle, productSales, texts);
    addTrends(bundle, in, sales);
    addPaymentsAndSellers(bundle, in, texts);
    addCategories(bundle, in, productSales, texts);
    addInventoryMovement(bundle, in);
    bundle.lowStock = taken(in.lowStock);
    const int64_t expensesMinor = addExpenses(bundle, in);

    bundle.grossProfit = major(revenueMinor - costMinor);
    bundle.netProfit = major(revenueMinor - costMinor - expensesMinor);
    bundle.lowStockThreshold = in.lowStockThreshold;
    return bundle;
}

}  // namespace

ReportBundle buildReportBundle(const ReportTotals& totals, const AppLocalizations& texts) {
    return bundleOf(totals, texts);
}

ReportBundle buildReportBundle(ReportTotals&& totals, const AppLocalizations& texts) {
    return bundleOf(totals, texts);
}

QString localizedHourLabel(const QString& hourLabel, const QString& localeName) {
    bool ok = false;
    int hour = hourLabel.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    if (!ok || hour < 0 || hour > 23) hour = 0;
    const QLocale locale(localeName);
    return locale.toString(QTime(hour, 0), locale.timeFormat(QLocale::ShortFormat));
}

QString localizedStockAdjustmentReason(const AppLocalizations& texts, const QString& code) {
    using Text = QString (AppLocalizations::*)() const;
    static const std::vector<std::pair<QString, Text>> labels = {
        {QStringLiteral("purchase"), &AppLocalizations::reasonPurchaseDelivery},
        {QStringLiteral("customer_return"), &AppLocalizations::reasonCustomerReturn},
        {QStringLiteral("sale_refund"), &AppLocalizations::reasonSaleRefund},
        {QStringLiteral("received_other"), &AppLocalizations::reasonOtherReceipt},
        {QStringLiteral("initial_stock"), &AppLocalizations::reasonInitialStock},
        {QStringLiteral("correction_add"), &AppLocalizations::reasonCorrectionAdd},
        {QStringLiteral("pos_sale"), &AppLocalizations::reasonPosSale},
        {QStringLiteral("expired"), &AppLocalizations::reasonExpired},
        {QStringLiteral("damaged"), &AppLocalizations::reasonDamagedWaste},
        {QStringLiteral("theft"), &AppLocalizations::reasonTheftLoss},
        {QStringLiteral("sold_offline"), &AppLocalizations::reasonSoldOutsidePos},
        {QStringLiteral("disposed"), &AppLocalizations::reasonDisposedStock},
        {QStringLiteral("correction_remove"), &AppLocalizations::reasonCorrectionRemove},
    };
    for (const auto& [known, text] : labels) {
        if (known == code) return (texts.*text)();
    }
    return StockAdjustmentReasons::label(code);
}
