#include "features/dashboard/domain/reports/report_bundle.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdlib>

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
    bool started = false;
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

// One adjustment, or a sum of adjustments of one sign, into exactly one bucket.
void addMovement(MutableInventoryMovement& m, const QString& reason, int64_t delta) {
    m.net += delta;
    static const QHash<QString, int> places = [] {
        QHash<QString, int> out;
        for (int i = 0; i < reportReasonCodes().size(); ++i) out.insert(reportReasonCodes()[i], i);
        return out;
    }();
    if (const auto place = places.constFind(reason); place != places.constEnd())
        m.byCode[size_t(*place)] += delta;
    if (isSoldReason(reason) && delta < 0) {
        m.sold += -delta;
    } else if (reason == QLatin1String("damaged") && delta < 0) {
        m.damaged += -delta;
    } else if (isStockInReason(reason) && reason != QLatin1String("initial_stock") && delta > 0) {
        m.restocked += delta;
    } else {
        m.other += delta;
    }
}

// The 13 codes at zero, and for each entry of that map in its own order the code's place
// in reportReasonCodes(): a row's map is a copy filled in that order.
const std::map<QString, int64_t>& zeroReasons() {
    static const std::map<QString, int64_t> zero = [] {
        std::map<QString, int64_t> out;
        for (const QString& code : reportReasonCodes()) out[code] = 0;
        return out;
    }();
    return zero;
}

const std::vector<size_t>& placesInMapOrder() {
    static const std::vector<size_t> places = [] {
        std::vector<size_t> out;
        for (const auto& entry : zeroReasons())
            out.push_back(size_t(reportReasonCodes().indexOf(entry.first)));
        return out;
    }();
    return places;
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

// The local hour of a quarter hour of UTC; a year holds thousands of quarters, each
// converted through the date-times that reading rows makes.
const QString& hourOf(int64_t quarter) {
    static const QStringList keys = [] {
        QStringList out;
        for (int hour = 0; hour < 24; ++hour) {
            out << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        }
        return out;
    }();
    return keys[local_date_times::fromSeconds(quarter * 900).time().hour()];
}

double major(int64_t minor) { return fromMinorUnits(minor); }

}  // namespace

ReportBundle buildReportBundle(const ReportTotals& in, const AppLocalizations& texts) {
    auto fallbackName = [&texts](const QString& key) {
        return texts.unknown() + QStringLiteral(" (") + key + QLatin1Char(')');
    };
    ReportBundle bundle;
    // The hours below see a change of the zone since the last report.
    local_date_times::checkZoneBeforeNextUse();

    int64_t revenueMinor = 0, costMinor = 0;
    struct MinorTrend {
        int64_t count = 0, revenue = 0, cost = 0;
    };
    Ordered<MinorTrend> months;
    Ordered<MinorTrend> hours;
    for (const ReportSalesSlot& slot : in.saleQuarters) {
        if (in.months.empty()) break;  // inconsistent totals: no month holds the sales
        MinorTrend& month = months[in.months[reportMonthOf(in.months, slot.quarter * 900)].key];
        month.count += slot.salesCount;
        month.revenue += slot.finalMinor;
        MinorTrend& hour = hours[hourOf(slot.quarter)];
        hour.count += slot.salesCount;
        hour.revenue += slot.finalMinor;
        bundle.salesCount += slot.salesCount;
        revenueMinor += slot.finalMinor;
    }

    struct ProductSales {
        const ReportProductSales* product = nullptr;
        int64_t units = 0, revenue = 0, cost = 0;
    };
    Ordered<ProductSales> productSales;
    for (const ReportProductSales& sold : in.products) {
        const int64_t cost = sold.inCatalogue ? sold.units * sold.costMinor : 0;
        ProductSales& product = productSales[sold.productId];
        product.product = &sold;
        product.units += sold.units;
        product.revenue += sold.revenueMinor;
        product.cost += cost;
        if (sold.month < in.months.size()) months[in.months[sold.month].key].cost += cost;
        costMinor += cost;
    }
    bundle.revenue = major(revenueMinor);
    bundle.estimatedCost = major(costMinor);

    struct CategorySales {
        int64_t units = 0, revenue = 0;
    };
    Ordered<CategorySales> categorySales;
    using Sold = std::pair<QString, ProductSales>;
    for (const Sold& item : productSales.items) {
        const ReportProductSales& product = *item.second.product;
        CategorySales& category =
            categorySales[product.inCatalogue && product.categoryId ? *product.categoryId
                                                                    : kUncategorized];
        category.units += item.second.units;
        category.revenue += item.second.revenue;
    }
    // Only the ranked few become rows: a year sells most of the catalogue.
    auto nameOf = [&fallbackName](const Sold& item) {
        return item.second.product->inCatalogue ? item.second.product->name
                                                : fallbackName(item.first);
    };
    auto topRow = [&nameOf](const Sold* item) {
        return TopProductRow{nameOf(*item), item->second.units, major(item->second.revenue)};
    };
    for (const Sold* item : firstOf(
             productSales.items,
             [](const Sold&a, const Sold&b) { return a.second.units > b.second.units; }, 10)) {
        bundle.topProducts.push_back(topRow(item));
    }
    for (const Sold* item : firstOf(
             productSales.items,
             [](const Sold&a, const Sold&b) {
                 if (a.second.units != b.second.units) return a.second.units < b.second.units;
                 return a.second.revenue < b.second.revenue;
             },
             10)) {
        bundle.worstProducts.push_back(topRow(item));
    }
    for (const Sold* item : firstOf(
             productSales.items,
             [](const Sold&a, const Sold&b) {
                 return a.second.revenue - a.second.cost > b.second.revenue - b.second.cost;
             },
             10)) {
        const ProductSales& sold = item->second;
        const double profit = major(sold.revenue - sold.cost);
        bundle.productProfitability.push_back({nameOf(*item), sold.units,
                                               sold.units == 0 ? 0.0 : profit / double(sold.units),
                                               profit});
    }

    for (const auto& [key, month] : months.items) {
        bundle.monthlyTrends.push_back(
            {key, month.count, major(month.revenue), major(month.revenue - month.cost)});
    }
    sortAndCut(bundle.monthlyTrends, [](const MonthlyTrendRow& a, const MonthlyTrendRow& b) {
        return a.month < b.month;
    });

    for (const auto& [key, hour] : hours.items) {
        bundle.peakHours.push_back({key, hour.count, major(hour.revenue)});
    }
    sortAndCut(
        bundle.peakHours,
        [](const PeakHourRow& a, const PeakHourRow& b) { return a.salesCount > b.salesCount; }, 8);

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
                                           : fallbackName(*seller.key);
        const double revenue = major(seller.amountMinor);
        bundle.staffPerformance.push_back(
            {name, revenue, seller.count,
             seller.count == 0 ? 0.0 : revenue / double(seller.count)});
    }
    sortAndCut(bundle.staffPerformance,
               [](const StaffPerformanceRow& a, const StaffPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });

    QHash<QString, QString> categories;
    for (const ReportNamed& category : in.categories) categories.insert(category.id, category.name);
    for (const auto& [key, category] : categorySales.items) {
        QString name;
        if (key == kUncategorized) {
            name = texts.uncategorized();
        } else {
            auto it = categories.constFind(key);
            name = it != categories.constEnd() ? *it : fallbackName(key);
        }
        bundle.categoryPerformance.push_back({name, major(category.revenue), category.units});
    }
    sortAndCut(bundle.categoryPerformance,
               [](const CategoryPerformanceRow& a, const CategoryPerformanceRow& b) {
                   return a.revenue > b.revenue;
               });

    struct Movement {
        QString name;
        int64_t stockQty = 0;
        MutableInventoryMovement m;
    };
    Ordered<Movement> movements;
    for (const ReportMovement& sum : in.movements) {
        Movement& product = movements[sum.productId];
        if (!product.m.started) {
            product.name = sum.name;
            product.stockQty = sum.stockQty;
            product.m.started = true;
        }
        addMovement(product.m, sum.reasonCode, sum.delta);
    }
    for (const auto& [id, product] : movements.items) {
        const MutableInventoryMovement& m = product.m;
        if (m.sold <= 0 && m.restocked <= 0 && m.damaged <= 0 && m.other == 0) continue;
        InventoryMovementRow row;
        row.name = product.name;
        row.byReason = zeroReasons();
        auto entry = row.byReason.begin();
        for (size_t place : placesInMapOrder()) (entry++)->second = m.byCode[place];
        row.closingStock = (product.stockQty - m.net) + m.restocked + m.other - m.sold - m.damaged;
        row.totalMoved = m.sold + m.restocked + m.damaged + std::llabs(m.other);
        bundle.inventoryMovement.push_back(std::move(row));
    }
    sortAndCut(bundle.inventoryMovement,
               [](const InventoryMovementRow& a, const InventoryMovementRow& b) {
                   return a.totalMoved > b.totalMoved;
               });

    bundle.lowStock = in.lowStock;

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

    bundle.grossProfit = major(revenueMinor - costMinor);
    bundle.netProfit = major(revenueMinor - costMinor - expensesMinor);
    bundle.lowStockThreshold = in.lowStockThreshold;
    return bundle;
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
