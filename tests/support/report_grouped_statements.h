#pragma once

// The business reports' totals as SQL grouped them, one statement per group, before the
// lines were read once for every group: the reference the single reading is held to, and
// the old floor beside the new one in the benchmark.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DbSession;

ReportTotals queryGroupedReportTotals(DbSession& s, const QString& businessId,
                                      const ReportPeriod& period, int lowStockThreshold);

// Its statements in its order: ?1 the business, ?2 and ?3 the period's bounds, ?4 the
// low-stock threshold; the lines grouped by the months the first statement's sales span.
QStringList groupedReportStatements(const ReportPeriod& period,
                                    const std::vector<ReportMonth>& months);

// The lines of one product id in one month with the product, as one row: the shape in which
// the totals' product sums are stated and compared.
struct ReportProductMonth {
    size_t month = 0;
    QString productId;
    int64_t units = 0;
    int64_t revenueMinor = 0;
    bool inCatalogue = false;
    QString name;
    int64_t costMinor = 0;
    std::optional<QString> categoryId;
};

// Adds such rows to a totals' products (each id once) and product sales.
class ReportProductMonths {
public:
    explicit ReportProductMonths(ReportTotals& totals) : totals_(totals) {}
    void add(const ReportProductMonth& row);

private:
    ReportTotals& totals_;
    QHash<QString, uint32_t> places_;
};

// The totals' product sales as such rows.
std::vector<ReportProductMonth> productMonthsOf(const ReportTotals& totals);
