/*
 * Filters, sorts and sums stock journal rows in memory and words the results for display.
 * applyStockHistoryFilter() turns the chosen range into time bounds through stockHistoryBounds(),
 * then tests each row against them and the other filters. The functions keep no state and take the
 * current time or day as an argument, so the same input gives the same result.
 */
#include "features/inventory/domain/stock_history_filter.h"

#include <algorithm>

#include "core/utils/english_dates.h"
#include "core/utils/local_day.h"

namespace {

constexpr int64_t kDay = 86400;

StockHistoryBounds boundsOf(const LocalDaySpan& span) { return {span.from, span.to}; }

// A change of zero passes only the "all" direction, being neither above nor below zero.
bool passesDirection(StockHistoryDirection direction, int64_t delta) {
    switch (direction) {
        case StockHistoryDirection::stockIn:
            return delta > 0;
        case StockHistoryDirection::stockOut:
            return delta < 0;
        case StockHistoryDirection::all:
            return true;
    }
    return true;
}

}  // namespace

bool StockHistoryFilter::isInitial() const {
    // customDays is left out on purpose of this test: stored days have no effect while the range
    // is today. The two ids are tested for presence, so even an empty string counts as a set
    // filter.
    return range == StockHistoryRange::today && direction == StockHistoryDirection::all &&
           !productId && !reasonCode;
}

StockHistoryBounds stockHistoryBounds(StockHistoryRange range,
                                      const std::optional<StockHistoryDays>& customDays,
                                      const QDateTime& now) {
    switch (range) {
        case StockHistoryRange::today:
            return boundsOf(localDaysEndingToday(1, now));
        case StockHistoryRange::last7Days:
            // Counts back from the moment and not from midnight: at 15:00 UTC on March 10 the
            // range starts at 15:00 UTC on March 3, so earlier rows of March 3 are left out.
            return {now.addSecs(-7 * kDay), std::nullopt};
        case StockHistoryRange::last30Days:
            return {now.addSecs(-30 * kDay), std::nullopt};
        case StockHistoryRange::last90Days:
            return {now.addSecs(-90 * kDay), std::nullopt};
        case StockHistoryRange::custom:
            // Without picked days the custom range has no bounds and lets rows of any date
            // through.
            if (!customDays) return {};
            return boundsOf(localDaySpan(customDays->first, customDays->last));
    }
    return {};
}

std::vector<StockAdjustmentEntity> applyStockHistoryFilter(
    const std::vector<StockAdjustmentEntity>& rows, const StockHistoryFilter& filter,
    const QDateTime& now) {
    // Worked out once before the loop, so all rows are measured against the same moment.
    const StockHistoryBounds bounds = stockHistoryBounds(filter.range, filter.customDays, now);
    std::vector<StockAdjustmentEntity> out;
    for (const StockAdjustmentEntity& row : rows) {
        if (filter.productId && row.productId != *filter.productId) continue;
        if (filter.reasonCode && row.reasonCode != *filter.reasonCode) continue;
        if (!passesDirection(filter.direction, row.quantityDelta)) continue;
        if (bounds.from && row.createdAt < *bounds.from) continue;
        // The upper bound is excluded: for custom days March 3 to March 9 it is the start of March
        // 10, and a row stamped exactly then is dropped.
        if (bounds.to && !(row.createdAt < *bounds.to)) continue;
        out.push_back(row);
    }
    // The stable sort leaves rows with equal times in the order they came in.
    std::stable_sort(out.begin(), out.end(),
                     [](const StockAdjustmentEntity& a, const StockAdjustmentEntity& b) {
                         return a.createdAt > b.createdAt;
                     });
    return out;
}

StockHistorySummary summarizeStockHistory(const std::vector<StockAdjustmentEntity>& rows) {
    StockHistorySummary s;
    for (const StockAdjustmentEntity& row : rows) {
        ++s.changes;
        if (row.quantityDelta > 0) ++s.added;
        if (row.quantityDelta < 0) ++s.removed;
        // Changes of +5, -2 and 0 give three changes, one added, one removed and a net of 3.
        s.net += row.quantityDelta;
    }
    return s;
}

QString signedUnits(int64_t units) {
    return units >= 1 ? QLatin1Char('+') + QString::number(units) : QString::number(units);
}

QString customRangeLabel(const std::optional<StockHistoryDays>& days) {
    if (!days) return QStringLiteral("Custom");
    return formatEnglishDayRange(days->first, days->last);
}

// Both ends count, so six days back makes a week: March 9 gives March 3 to March 9.
StockHistoryDays defaultCustomDays(const QDate& today) { return {today.addDays(-6), today}; }
