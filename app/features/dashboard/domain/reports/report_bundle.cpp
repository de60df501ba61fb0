#include "features/dashboard/domain/reports/report_bundle.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "l10n/app_localizations.h"

namespace {

const QString kUnassigned = QStringLiteral("__unassigned__");
const QString kUncategorized = QStringLiteral("__uncategorized__");

struct MutableTrend {
    int64_t count = 0;
    double revenue = 0;
    double cost = 0;
};

struct MutableTotal {
    int64_t count = 0;
    double amount = 0;
};

struct MutableInventoryMovement {
    int64_t net = 0, sold = 0, restocked = 0, damaged = 0, other = 0;
    std::map<QString, int64_t> byReason;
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

std::map<QString, int64_t> zeroReasons() {
    std::map<QString, int64_t> out;
    for (const QString& code : reportReasonCodes()) out[code] = 0;
    return out;
}

}  // namespace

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

ReportBundle buildReportBundle(const ReportInputs& in, const AppLocalizations& texts) {
    auto fallbackName = [&texts](const QString& key) {
        return texts.unknown() + QStringLiteral(" (") + key + QLatin1Char(')');
    };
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
    auto localKeys = [&keysByQuarter](const QDateTime& at) -> const LocalKeys& {
        const qint64 secs = at.toSecsSinceEpoch();
        const qint64 quarter = secs >= 0 ? secs / 900 : (secs - 899) / 900;
        auto it = keysByQuarter.find(quarter);
        if (it != keysByQuarter.end()) return *it;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(quarter * 900, Qt::LocalTime);
        const QDate date = local.date();
        LocalKeys keys{QStringLiteral("%1-%2")
                           .arg(date.year(), 4, 10, QLatin1Char('0'))
                           .arg(date.month(), 2, 10, QLatin1Char('0')),
                       QStringLiteral("%1:00").arg(local.time().hour(), 2, 10, QLatin1Char('0'))};
        return *keysByQuarter.insert(quarter, std::move(keys));
    };

    for (const SaleEntity& sale : in.sales) {
        const LocalKeys& keys = localKeys(sale.createdAt);
        const QString& monthKey = keys.month;
        const QString& hourKey = keys.hour;
        MutableTrend& month = months[monthKey];
        month.count += 1;
        month.revenue += sale.finalAmount;
        MutableTotal& hour = hours[hourKey];
        hour.count += 1;
        hour.amount += sale.finalAmount;

        auto lines = in.itemsBySale.constFind(sale.id);
        if (lines != in.itemsBySale.constEnd()) {
            for (const ReportSaleLine& line : *lines) {
                const ReportProduct* product = products.value(line.productId, nullptr);
                ProductSales& sold = productSales[line.productId];
                sold.units += line.quantity;
                sold.revenue += line.total;
                const QString categoryKey =
                    product && product->categoryId ? *product->categoryId : kUncategorized;
                CategorySales& category = categorySales[categoryKey];
                category.revenue += line.total;
                category.units += line.quantity;
                const double cost = product ? double(line.quantity) * product->costPrice : 0.0;
                sold.profit += line.total - cost;
                month.cost += cost;
                bundle.estimatedCost += cost;
            }
        }
        bundle.revenue += sale.finalAmount;

        auto paid = in.paymentsBySale.constFind(sale.id);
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

        MutableTotal& seller = sellers[sale.userId.value_or(kUnassigned)];
        seller.count += 1;
        seller.amount += sale.finalAmount;
    }

    for (const auto& [id, sold] : productSales.items) {
        const ReportProduct* product = products.value(id, nullptr);
        const QString name = product ? product->name : fallbackName(id);
        bundle.topProducts.push_back({name, sold.units, sold.revenue});
        bundle.productProfitability.push_back(
            {name, sold.units, sold.units == 0 ? 0.0 : sold.profit / double(sold.units),
             sold.profit});
    }
    bundle.worstProducts = bundle.topProducts;
    sortAndCut(
        bundle.topProducts,
        [](const TopProductRow& a, const TopProductRow& b) { return a.quantity > b.quantity; }, 10);
    sortAndCut(
        bundle.worstProducts,
        [](const TopProductRow& a, const TopProductRow& b) {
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
        m.byReason[reason] += delta;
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
        if (m.sold <= 0 && m.restocked <= 0 && m.damaged <= 0 && m.other == 0) continue;
        InventoryMovementRow row;
        row.name = product.name;
        for (const QString& code : reportReasonCodes()) {
            auto value = m.byReason.find(code);
            row.byReason[code] = value == m.byReason.end() ? 0 : value->second;
        }
        row.closingStock = (product.stockQty - m.net) + m.restocked + m.other - m.sold - m.damaged;
        row.totalMoved = m.sold + m.restocked + m.damaged + std::llabs(m.other);
        bundle.inventoryMovement.push_back(std::move(row));
    }
    sortAndCut(bundle.inventoryMovement,
               [](const InventoryMovementRow& a, const InventoryMovementRow& b) {
                   return a.totalMoved > b.totalMoved;
               });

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
    bundle.netProfit = bundle.revenue - bundle.estimatedCost - bundle.expensesTotal;
    bundle.lowStockThreshold = in.lowStockThreshold;
    bundle.sales = in.sales;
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
