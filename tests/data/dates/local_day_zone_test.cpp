/*
 * Checks that local days, and the periods built on them, hold whole days even where a clock change
 * makes a day 23 or 25 hours long or removes its midnight. The first two tests look at the day
 * bounds alone, against fixed UTC moments and against the neighbouring days. The third puts the
 * period functions of several screens behind one signature and runs them through the same checks.
 * The last stores sales at the edges of days and counts them through three queries. Throughout, a
 * day is half-open: its start belongs to it, its end to the next day.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../sales/sales_fixture.h"
#include "core/database/schema/column_conversions.h"
#include "core/utils/local_day.h"
#include "features/dashboard/data/repositories/dashboard_stats_query.h"
#include "features/dashboard/data/repositories/report_totals_query.h"
#include "features/dashboard/domain/reports/report_period_choice.h"
#include "features/expenses/domain/expense_list_filter.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "features/sales/domain/history/history_period.h"
#include "features/sales/domain/report_period.h"

// This program runs once under the machine's zone and once under each zone CTest sets in TZ:
// zones whose clocks skip or repeat the hour at midnight, a half-hour offset and UTC+14. The
// days below are the 2026 change days of those zones, so every zone sees its own.

namespace {

const std::vector<QDate> kDays = {
    QDate(2026, 3, 8),    // Havana: 23:59:59 is followed by 01:00
    QDate(2026, 11, 1),   // Havana: 00:00 to 00:59 twice
    QDate(2026, 3, 29),   // Beirut: no midnight
    QDate(2026, 10, 24),  // Beirut: 23:00 to 23:59 twice
    QDate(2026, 4, 4),    // Santiago: 23:00 to 23:59 twice
    QDate(2026, 9, 6),    // Santiago: no midnight
    QDate(2026, 6, 15),   // an ordinary day everywhere
};

// Empty when TZ is not set, which matches no row of the table below.
QString zone() { return QString::fromLocal8Bit(qgetenv("TZ")); }

// The moments a day's first and last minutes start and end with.
std::vector<QDateTime> edgesOf(const QDate& day) {
    // The end is exclusive, so the last second is end - 1 and the last minute begins at end - 60.
    // An ordinary day gives 00:00:00, 00:00:59, 23:59:00 and 23:59:59.
    const QDateTime start = startOfLocalDay(day);
    const QDateTime end = endOfLocalDay(day);
    return {start, start.addSecs(59), end.addSecs(-60), end.addSecs(-1)};
}

// One expected day: its length in hours that really pass, and the UTC moment it starts at.
struct ZoneDay {
    const char* zone;
    QDate day;
    qint64 hours;
    QDateTime startUtc;
};

QDateTime utc(int month, int day, int hour, int minute = 0, int year = 2026) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

TEST(LocalDayZoneTest, DaysStartAtTheFirstMomentOfTheirDateInTheZone) {
    const ZoneDay table[] = {
        {"America/Havana", QDate(2026, 3, 8), 23, utc(3, 8, 5)},       // 01:00 CDT
        {"America/Havana", QDate(2026, 11, 1), 25, utc(11, 1, 4)},     // the first 00:00, CDT
        {"Asia/Beirut", QDate(2026, 3, 29), 23, utc(3, 28, 22)},       // 01:00 EEST
        {"Asia/Beirut", QDate(2026, 10, 24), 25, utc(10, 23, 21)},     // 00:00 EEST
        {"Asia/Kolkata", QDate(2026, 3, 8), 24, utc(3, 7, 18, 30)},    // 00:00 +05:30
        {"Pacific/Kiritimati", QDate(2026, 3, 8), 24, utc(3, 7, 10)},  // 00:00 +14:00
        // Skipped whole when the zone crossed the date line: no moment, no hour.
        {"Pacific/Apia", QDate(2011, 12, 30), 0, utc(12, 30, 10, 0, 2011)},
    };
    int checked = 0;
    for (const ZoneDay& row : table) {
        if (zone() != QLatin1String(row.zone)) continue;
        ++checked;
        const QDateTime start = startOfLocalDay(row.day);
        // Epoch seconds compare the moments themselves, whatever zone each value is expressed in.
        EXPECT_EQ(start.toSecsSinceEpoch(), row.startUtc.toSecsSinceEpoch()) << row.zone;
        // Havana's 8 March starts at 05:00 UTC and the next day at 04:00 UTC, since the offset
        // went from -5 to -4: 23 * 3600 = 82800 seconds. For the skipped day in Apia start and end
        // are the same moment, so the difference is 0.
        EXPECT_EQ(start.secsTo(endOfLocalDay(row.day)), row.hours * 3600) << row.zone;
    }
    // Without the skip, a run under a zone that has no row would pass without having compared
    // anything.
    if (checked == 0)
        GTEST_SKIP() << "no expectation for the zone \"" << zone().toStdString() << '"';
}

TEST(LocalDayZoneTest, EveryMomentLiesInTheOneDayOfItsOwnDate) {
    for (const QDate& day : kDays) {
        const QDateTime start = startOfLocalDay(day);
        ASSERT_TRUE(start.isValid()) << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(localDateOf(start), day);
        // This and the next check join the days without a gap or an overlap: the second before the
        // start has the date before, and the day before ends exactly where this one starts.
        EXPECT_EQ(localDateOf(start.addSecs(-1)), day.addDays(-1));
        EXPECT_EQ(endOfLocalDay(day.addDays(-1)), start);
        for (const QDateTime& at : edgesOf(day)) {
            EXPECT_EQ(localDateOf(at), day) << at.toString(Qt::ISODate).toStdString();
            int daysHolding = 0;
            // Counting over the day and both neighbours finds a moment claimed twice as well as
            // one claimed by none. The start of `day` is also the end of the day before, so with
            // <= at the upper end it would count 2.
            for (int offset = -1; offset <= 1; ++offset) {
                const QDate other = day.addDays(offset);
                if (startOfLocalDay(other) <= at && at < endOfLocalDay(other)) ++daysHolding;
            }
            EXPECT_EQ(daysHolding, 1) << at.toString(Qt::ISODate).toStdString();
        }
    }
}

// A period of a screen as (from, to); none where it has no such bound.
struct Bounds {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    // A missing bound leaves that side open; `to` itself is outside.
    bool holds(const QDateTime& at) const { return (!from || *from <= at) && (!to || at < *to); }
};
// The values serve as indexes into the p[] arrays of the screens below, so a new or moved kind
// needs the same change in each of those arrays.
enum class Kind { today, week, month, oneCustomDay };
using PeriodOf = std::function<std::optional<Bounds>(Kind, const QDateTime& now, const QDate&)>;

struct Screen {
    const char* name;
    PeriodOf period;  // none where the screen has no such period
};

const Screen kScreens[] = {
    {"sales history",
     [](Kind kind, const QDateTime& now, const QDate& day) -> std::optional<Bounds> {
         const HistoryPeriod p[] = {HistoryPeriod::today, HistoryPeriod::week, HistoryPeriod::month,
                                    HistoryPeriod::custom};
         const HistoryPeriodBounds b =
             historyPeriodBounds(p[int(kind)], HistoryDateRange{day, day}, now);
         return Bounds{b.from, b.to};
     }},
    {"transactions and tax report",
     [](Kind kind, const QDateTime& now, const QDate& day) -> std::optional<Bounds> {
         const SalesReportPeriod p[] = {SalesReportPeriod::today, SalesReportPeriod::week,
                                        SalesReportPeriod::month, SalesReportPeriod::custom};
         SaleListFilter filter;
         applyReportPeriod(filter, p[int(kind)], SalesDateRange{day, day}, now);
         return Bounds{filter.from, filter.to};
     }},
    {"business reports",
     [](Kind kind, const QDateTime& now, const QDate& day) -> std::optional<Bounds> {
         const ReportPeriodChoice p[] = {ReportPeriodChoice::today, ReportPeriodChoice::week,
                                         ReportPeriodChoice::month, ReportPeriodChoice::custom};
         const ReportPeriod b = reportPeriodFor(p[int(kind)], ReportDateRange{day, day}, {}, now);
         return Bounds{b.from, b.to};
     }},
    {"stock histories",
     [](Kind kind, const QDateTime& now, const QDate& day) -> std::optional<Bounds> {
         // Their 7 and 30 days reach back from the moment, not from a day's start.
         if (kind == Kind::week || kind == Kind::month) return std::nullopt;
         // Week and month have returned above, so whatever is not today here is the custom day.
         const StockHistoryBounds b = stockHistoryBounds(
             kind == Kind::today ? StockHistoryRange::today : StockHistoryRange::custom,
             StockHistoryDays{day, day}, now);
         return Bounds{b.from, b.to};
     }},
    {"expenses list",
     [](Kind kind, const QDateTime& now, const QDate& day) -> std::optional<Bounds> {
         // No upper bound and no custom days: the first moment inside is the bound.
         if (kind == Kind::oneCustomDay) return std::nullopt;
         const ExpensePeriod p[] = {ExpensePeriod::today, ExpensePeriod::week,
                                    ExpensePeriod::month};
         const int days[] = {1, 7, 30};
         // The period counts `day` itself, so it goes back one day less than its length: for the
         // week 1 - 7 = -6, which makes 15 June start on 9 June.
         const QDateTime first = startOfLocalDay(day.addDays(1 - days[int(kind)]));
         // This screen is checked here, at the two moments on either side of its bound. The empty
         // result then makes the caller pass over it.
         EXPECT_TRUE(isInExpensePeriod(p[int(kind)], first, now));
         EXPECT_FALSE(isInExpensePeriod(p[int(kind)], first.addSecs(-1), now));
         return std::nullopt;
     }},
};

TEST(LocalDayZoneTest, EveryPeriodHoldsWholeDaysOnTheDaysTheClocksMove) {
    for (const Screen& screen : kScreens) {
        for (const QDate& day : kDays) {
            // The current moment is itself taken from the edges of the day, so a period worked out
            // in the first second after a clock change must equal the one worked out in the last
            // second of that day.
            for (const QDateTime& now : edgesOf(day)) {
                // (kind, first day inside): the period runs to the end of `day`.
                const std::pair<Kind, QDate> cases[] = {{Kind::today, day},
                                                        {Kind::week, day.addDays(-6)},
                                                        {Kind::month, day.addDays(-29)},
                                                        {Kind::oneCustomDay, day}};
                for (const auto& [kind, firstDay] : cases) {
                    const std::optional<Bounds> b = screen.period(kind, now, day);
                    if (!b) continue;
                    const std::string where = std::string(screen.name) + " kind " +
                                              std::to_string(int(kind)) + " at " +
                                              now.toString(Qt::ISODate).toStdString();
                    // holds() takes a missing `from` as open, so the checks below could not tell
                    // that a start had been lost. The assertion also guards the dereference in the
                    // next line.
                    ASSERT_TRUE(b->from && b->from->isValid()) << where;
                    // A start that compares well must also pass the conversion to the seconds of a
                    // database column.
                    EXPECT_NO_THROW(dateTimeToSeconds(*b->from)) << where;
                    for (const QDateTime& at : edgesOf(firstDay))
                        EXPECT_TRUE(b->holds(at)) << where;
                    for (const QDateTime& at : edgesOf(day)) EXPECT_TRUE(b->holds(at)) << where;
                    // The second before the first day must be outside, or the period would take in
                    // part of an earlier day.
                    EXPECT_FALSE(b->holds(startOfLocalDay(firstDay).addSecs(-1))) << where;
                    if (b->to) {
                        EXPECT_FALSE(b->holds(endOfLocalDay(day))) << where;
                    }
                }
            }
        }
    }
}

// The queries behind the dashboard, the business reports and the sales history, on a real
// database file: sales stamped in the first and last minutes of a day count for that day
// alone.
class LocalDayQueryZoneTest : public SalesFixture {
protected:
    // Writes the row directly, so that a sale can carry any stamp without moving the clock. The
    // one counter gives the id, the device sequence and the sale number, which keeps them distinct
    // within a test.
    void addSaleAt(const QDateTime& at) {
        ++sequence;
        exec(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
            "created_at, device_id, device_code, device_sequence, sale_number, "
            "balance_amount, payment_status, order_status) "
            "VALUES (?, ?, 100, 100, 'Cash', ?, 'd1', 'T1', ?, ?, 0, 'paid', 'closed')",
            {QString::number(sequence), business, at.toSecsSinceEpoch(), sequence,
             QStringLiteral("TM-T1-%1").arg(sequence)});
    }
    int64_t sequence = 0;
};

TEST_F(LocalDayQueryZoneTest, TodayCountsTheFirstAndLastMinutesOfItsDayAndNothingAround) {
    // Each listed day gets four sales, and so do the days around it. The counts of 4 below hold
    // because no two days of kDays are adjacent: a day next to a listed one would be filled twice
    // and count 8.
    for (const QDate& day : kDays) {
        for (const QDate& d : {day.addDays(-1), day, day.addDays(1)}) {
            for (const QDateTime& at : edgesOf(d)) addSaleAt(at);
        }
    }
    SalesRepositoryImpl sales(*db, false);
    for (const QDate& day : kDays) {
        for (const QDateTime& now : edgesOf(day)) {
            const std::string where = now.toString(Qt::ISODate).toStdString();
            const DashboardStats stats =
                run([this, now](DbSession& s) { return queryDashboardStats(s, business, now); });
            // The four edges of the day itself; the eight sales on the two days around it must
            // stay out.
            EXPECT_EQ(stats.todaySalesCount, 4) << where;

            const ReportPeriod today = reportPeriodFor(ReportPeriodChoice::today, {}, {}, now);
            const ReportTotals totals = run(
                [this, today](DbSession& s) { return queryReportTotals(s, business, today, 10); });
            // The report gives its counts per slot of the day, so the slots are added up before
            // comparing.
            int64_t reported = 0;
            for (const ReportSalesSlot& slot : totals.saleQuarters) reported += slot.salesCount;
            EXPECT_EQ(reported, 4) << where;

            const HistoryPeriodBounds b = historyPeriodBounds(HistoryPeriod::today, {}, now);
            SaleListFilter filter;
            filter.from = b.from;
            filter.to = b.to;
            const auto listed = await(sales.listSalesFiltered(business, filter));
            ASSERT_EQ(listed.size(), 4u) << where;
            // Four rows could still be the wrong four, so the date of each is checked as well.
            for (const SaleEntity& sale : listed) EXPECT_EQ(localDateOf(sale.createdAt), day);
        }
    }
}

}  // namespace
