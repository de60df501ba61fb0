#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "features/inventory/domain/entities/stock_adjustment_entity.h"

// The filters both stock histories apply in memory to the journal rows they were given.

enum class StockHistoryRange { today, last7Days, last30Days, last90Days, custom };
enum class StockHistoryDirection { all, stockIn, stockOut };

// A picked period: both days at local midnight, the last one included.
struct StockHistoryDays {
    QDate first;
    QDate last;
};

struct StockHistoryFilter {
    StockHistoryRange range = StockHistoryRange::today;
    StockHistoryDirection direction = StockHistoryDirection::all;
    // Kept while another range is chosen, so the custom pill can show it.
    std::optional<StockHistoryDays> customDays;
    std::optional<QString> productId;
    std::optional<QString> reasonCode;

    bool isInitial() const;
};

// From (included) and to (excluded); none is unbounded. "Today" and custom days are whole
// local days, from the start of the first to the start of the day after the last;
// the "last N days" ranges reach back N x 86,400 s from `now` and have no upper bound.
struct StockHistoryBounds {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
};
StockHistoryBounds stockHistoryBounds(StockHistoryRange range,
                                      const std::optional<StockHistoryDays>& customDays,
                                      const QDateTime& now);

// The rows that pass every filter, newest first.
std::vector<StockAdjustmentEntity> applyStockHistoryFilter(
    const std::vector<StockAdjustmentEntity>& rows, const StockHistoryFilter& filter,
    const QDateTime& now);

// Added and removed count movements, not units; a zero change is in neither.
struct StockHistorySummary {
    int64_t changes = 0;
    int64_t added = 0;
    int64_t removed = 0;
    int64_t net = 0;
};
StockHistorySummary summarizeStockHistory(const std::vector<StockAdjustmentEntity>& rows);

// "+7" from 1 up, else the number as written ("0", "-4").
QString signedUnits(int64_t units);

// "Custom" without picked days, else "Mar 3 – Mar 9" (English month names).
QString customRangeLabel(const std::optional<StockHistoryDays>& days);

// The picker's first selection when no days are stored: the six days before today to today.
StockHistoryDays defaultCustomDays(const QDate& today);
