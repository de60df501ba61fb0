#pragma once

// The business reports computed line by line from every row of the period, as they were
// before the database summed them: the reference the summed reports are held to, and a way
// to state report inputs row by row in a test.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class AppLocalizations;
class DbSession;

struct ReportSale {
    QString id;
    double finalAmount = 0;
    QString paymentMethod;
    QDateTime createdAt;
    std::optional<QString> userId;
};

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
    std::vector<ReportSale> sales;  // newest first
    QHash<QString, std::vector<ReportSaleLine>> itemsBySale;
    QHash<QString, std::vector<ReportPaymentLine>> paymentsBySale;
    std::vector<ReportProduct> products;
    std::vector<ReportNamed> categories;
    std::vector<ReportNamed> staff;  // display names, inactive members included
    std::vector<ReportExpense> expenses;
    std::vector<AdjustmentSnapshot> adjustments;
    int lowStockThreshold = 10;
};

// Every row of the period, as the reports once read them.
ReportInputs queryPerLineReportInputs(DbSession& s, const QString& businessId,
                                      const ReportPeriod& period, int lowStockThreshold);

// The figures summed in memory, one row at a time, as the database sums them.
ReportTotals totalsOf(const ReportInputs& inputs);

// The reports as they were computed line by line, in doubles.
ReportBundle perLineReportBundle(const ReportInputs& inputs, const AppLocalizations& texts);
