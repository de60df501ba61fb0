#include "features/dashboard/data/repositories/dashboard_stats_query.h"

#include "core/database/db_session.h"
#include "core/database/schema/column_conversions.h"
#include "core/utils/local_day.h"
#include "core/utils/money_minor_units.h"

namespace {
// The same level for every business, whatever its own alert setting.
constexpr int64_t kLowStockLevel = 5;

// A money column as the row readers see it: REAL values cut toward zero to whole minor
// units.
const QString kTodaySql = QStringLiteral(
    "SELECT COUNT(*), COALESCE(SUM(CAST(final_amount AS INTEGER)), 0) FROM sales "
    "WHERE business_id = ? AND order_status = 'closed' AND created_at >= ? AND created_at < ?");
const QString kOutstandingSql = QStringLiteral(
    "SELECT COALESCE(SUM(CAST(balance_amount AS INTEGER)), 0) FROM sales "
    "WHERE business_id = ? AND payment_status IN ('partial', 'unpaid') "
    "AND order_status = 'closed' AND refunded_at IS NULL");
// Two counts rather than one sum of a condition over every product: each is answered
// from the products' stock index alone, the second from its few low-stock entries.
const QString kProductCountSql =
    QStringLiteral("SELECT COUNT(*) FROM products WHERE business_id = ?");
const QString kLowStockSql = QStringLiteral(
    "SELECT COUNT(*) FROM products WHERE business_id = ? AND tracks_stock <> 0 "
    "AND is_service = 0 AND stock_qty <= ?");

int64_t integerAt(const ResultRow& row, int index) {
    return std::get<int64_t>(row.values()[size_t(index)]);
}
}  // namespace

DashboardStats queryDashboardStats(DbSession& s, const QString& businessId, const QDateTime& now) {
    const LocalDaySpan day = localDaysEndingToday(1, now);
    DashboardStats stats;

    const ResultRow today = *s.selectFirst(
        kTodaySql, {businessId, dateTimeToSeconds(day.from), dateTimeToSeconds(day.to)});
    stats.todaySalesCount = integerAt(today, 0);
    stats.todaySalesTotal = MoneyMinorUnitsConverter::fromSql(integerAt(today, 1));

    stats.outstandingBalance =
        MoneyMinorUnitsConverter::fromSql(s.selectInt(kOutstandingSql, {businessId}));

    stats.productCount = s.selectInt(kProductCountSql, {businessId});
    stats.lowStockCount = s.selectInt(kLowStockSql, {businessId, kLowStockLevel});
    return stats;
}
