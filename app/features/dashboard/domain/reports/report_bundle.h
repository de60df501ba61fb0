#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class AppLocalizations;

// What the business reports read of the period, summed by the database in whole minor units
// and grouped by what the report ranks, so a year of a busy shop costs a few hundred groups
// instead of its sale lines.

// A local month of the period, from the start of its first day.
struct ReportMonth {
    int64_t start = 0;  // Unix seconds
    QString key;        // yyyy-MM
};

// The sales of one quarter hour of UTC. Every zone's offset and every clock change is a whole
// number of quarter hours, so all the sales of one slot share their local month and hour.
struct ReportSalesSlot {
    int64_t quarter = 0;  // created_at div 900
    int64_t salesCount = 0;
    int64_t finalMinor = 0;  // the sales' final amounts
};

// A product id that the period's lines name, with the product as the catalogue holds it now
// (its cost price is the cost of every line).
struct ReportSoldProduct {
    QString productId;
    bool inCatalogue = false;  // false: a deleted product, named by its id and costing 0
    QString name;
    int64_t costMinor = 0;
    std::optional<QString> categoryId;
};

// The lines of one product in one month of the period: a year of a busy shop holds a few
// hundred thousand of them, so each names its product and month by place.
struct ReportProductSales {
    uint32_t product = 0;  // index into ReportTotals::products
    uint32_t month = 0;    // index into ReportTotals::months
    int64_t units = 0;
    int64_t revenueMinor = 0;  // line totals
};

// Count and amount of one key: a payment method, or a seller (none: unassigned) with the
// seller's display name when the staff still holds the id.
struct ReportKeyedTotal {
    std::optional<QString> key;
    int64_t count = 0;
    int64_t amountMinor = 0;
    std::optional<QString> name;
};

struct ReportNamed {
    QString id;
    QString name;
};

// A listed product that the period's stock adjustments move, as the catalogue holds it now.
struct ReportMovedProduct {
    QString productId;
    QString name;
    int64_t stockQty = 0;
};

// The sum of the period's stock adjustments of one listed product and reason that share a
// sign (a zero counts with the negatives): the buckets of the movement follow the sign. A
// year moves most of the catalogue in a dozen reasons, so each names its product by place.
struct ReportMovement {
    uint32_t product = 0;  // index into ReportTotals::movedProducts
    QString reasonCode;
    int64_t delta = 0;
};

struct ReportExpenseTotal {
    QString category;
    int64_t amountMinor = 0;
};

struct LowStockRow {
    QString name;
    int64_t stockQty = 0;
    int64_t threshold = 0;
};

struct ReportTotals {
    std::vector<ReportSalesSlot> saleQuarters;  // by quarter, oldest first
    std::vector<ReportMonth> months;            // every month of saleQuarters, oldest first
    std::vector<ReportSoldProduct> products;    // each product id of the lines once
    std::vector<ReportProductSales> productSales;
    std::vector<ReportKeyedTotal> payments;
    std::vector<ReportKeyedTotal> sellers;
    std::vector<ReportNamed> categories;
    std::vector<ReportMovedProduct> movedProducts;  // in catalogue order
    std::vector<ReportMovement> movements;
    std::vector<ReportExpenseTotal> expenses;
    std::vector<LowStockRow> lowStock;  // tracked goods under the threshold, lowest first
    int lowStockThreshold = 10;
};

struct TopProductRow {
    QString name;
    int64_t quantity = 0;
    double revenue = 0;
};

struct ProductProfitabilityRow {
    QString name;
    int64_t quantity = 0;
    double profitPerUnit = 0;
    double profit = 0;
};

struct MonthlyTrendRow {
    QString month;  // yyyy-MM
    int64_t salesCount = 0;
    double revenue = 0;
    double profit = 0;
};

struct PeakHourRow {
    QString hour;  // HH:00
    int64_t salesCount = 0;
    double revenue = 0;
};

struct PaymentMethodRow {
    QString method;
    int64_t salesCount = 0;
    double amount = 0;
};

struct StaffPerformanceRow {
    QString name;
    double revenue = 0;
    int64_t salesCount = 0;
    double averageSale = 0;
};

struct CategoryPerformanceRow {
    QString name;
    double revenue = 0;
    int64_t quantity = 0;
};

struct ExpenseCategoryRow {
    QString category;
    double amount = 0;
};

// The sums of the 13 report reason codes, read by code like a map that always holds them
// all; a row of each product moved, so a year's rows make no nodes.
class ReportReasonTotals {
public:
    // std::out_of_range for a code outside the 13.
    int64_t at(const QString& code) const { return values_[placeOf(code)]; }
    int64_t& operator[](const QString& code) { return values_[placeOf(code)]; }
    // By the code's place in reportReasonCodes().
    int64_t& atPlace(size_t place) { return values_[place]; }
    static constexpr size_t size() { return 13; }

private:
    static size_t placeOf(const QString& code);
    std::array<int64_t, 13> values_{};
};

struct InventoryMovementRow {
    QString name;
    ReportReasonTotals byReason;
    int64_t closingStock = 0;
    int64_t totalMoved = 0;
};

struct ReportBundle {
    int64_t salesCount = 0;
    double revenue = 0;
    double estimatedCost = 0;
    double grossProfit = 0;
    double expensesTotal = 0;
    double netProfit = 0;
    std::vector<ExpenseCategoryRow> expenseCategories;
    std::vector<TopProductRow> topProducts;
    std::vector<TopProductRow> worstProducts;
    std::vector<MonthlyTrendRow> monthlyTrends;
    std::vector<PeakHourRow> peakHours;
    std::vector<PaymentMethodRow> paymentMethods;
    std::vector<StaffPerformanceRow> staffPerformance;
    std::vector<CategoryPerformanceRow> categoryPerformance;
    std::vector<ProductProfitabilityRow> productProfitability;
    std::vector<InventoryMovementRow> inventoryMovement;
    std::vector<LowStockRow> lowStock;
    int lowStockThreshold = 0;
};

// The local months from the one holding the first quarter to the one holding the last.
std::vector<ReportMonth> reportMonthsOfQuarters(const std::vector<ReportSalesSlot>& quarters);

// The month of `months` a moment falls in (the first for a moment before them all).
size_t reportMonthOf(const std::vector<ReportMonth>& months, int64_t moment);

// The 13 reason codes of the inventory movement, in the order of its columns.
const QStringList& reportReasonCodes();

// Every figure of the business reports from the period's totals; pure, no I/O.
ReportBundle buildReportBundle(const ReportTotals& totals, const AppLocalizations& texts);
// The same, taking the texts of its rows out of the totals instead of copying them, for a
// caller done with them (a copy touches each text's count, in another thread's memory).
ReportBundle buildReportBundle(ReportTotals&& totals, const AppLocalizations& texts);

// A peak-hour key ("14:00") as the locale writes that time of day.
QString localizedHourLabel(const QString& hourLabel, const QString& localeName);

// The label of a stock adjustment reason in the texts' language; an unknown code reads as
// its English label, or as itself.
QString localizedStockAdjustmentReason(const AppLocalizations& texts, const QString& code);
