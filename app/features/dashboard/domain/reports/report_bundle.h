#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "features/sales/domain/entities/sale_entity.h"

class AppLocalizations;

// What the business reports read of the period, as plain values; each list holds only the
// fields the computation uses, so a month of a busy shop is read without building entities.
struct ReportSaleLine {
    QString productId;
    int64_t quantity = 0;
    double total = 0;
};

struct ReportPaymentLine {
    QString methodName;
    double amount = 0;
};

struct ReportProduct {
    QString id;
    QString name;
    double costPrice = 0;
    int64_t stockQty = 0;
    std::optional<QString> categoryId;
    bool isService = false;
    bool tracksStock = true;
};

struct ReportNamed {
    QString id;
    QString name;
};

struct ReportExpense {
    QString category;
    double amount = 0;
};

struct AdjustmentSnapshot {
    QString productId;
    int64_t quantityDelta = 0;
    QString reasonCode;
};

struct ReportInputs {
    std::vector<SaleEntity> sales;  // newest first
    QHash<QString, std::vector<ReportSaleLine>> itemsBySale;
    QHash<QString, std::vector<ReportPaymentLine>> paymentsBySale;
    std::vector<ReportProduct> products;
    std::vector<ReportNamed> categories;
    std::vector<ReportNamed> staff;  // display names, inactive members included
    std::vector<ReportExpense> expenses;
    std::vector<AdjustmentSnapshot> adjustments;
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

struct LowStockRow {
    QString name;
    int64_t stockQty = 0;
    int64_t threshold = 0;
};

struct InventoryMovementRow {
    QString name;
    std::map<QString, int64_t> byReason;  // always the 13 report codes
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
    std::vector<SaleEntity> sales;
};

// The 13 reason codes of the inventory movement, in the order of its columns.
const QStringList& reportReasonCodes();

// Every figure of the business reports from what was read; pure, no I/O.
ReportBundle buildReportBundle(const ReportInputs& inputs, const AppLocalizations& texts);

// A peak-hour key ("14:00") as the locale writes that time of day.
QString localizedHourLabel(const QString& hourLabel, const QString& localeName);

// The label of a stock adjustment reason in the texts' language; an unknown code reads as
// its English label, or as itself.
QString localizedStockAdjustmentReason(const AppLocalizations& texts, const QString& code);
