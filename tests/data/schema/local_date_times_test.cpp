#include "core/database/schema/local_date_times.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <string>

#include "core/database/schema/column_conversions.h"
#include "support/time_zone_scope.h"

namespace {

QDateTime qtConversion(int64_t seconds) {
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

// Everything a caller can ask of a date-time.
void expectSame(const QDateTime& made, const QDateTime& expected, int64_t seconds) {
    SCOPED_TRACE(seconds);
    ASSERT_EQ(made.isValid(), expected.isValid());
    EXPECT_EQ(made.timeSpec(), expected.timeSpec());
    if (!expected.isValid()) return;
    EXPECT_EQ(made, expected);
    EXPECT_EQ(made.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    EXPECT_EQ(made.date(), expected.date());
    EXPECT_EQ(made.time(), expected.time());
    EXPECT_EQ(made.offsetFromUtc(), expected.offsetFromUtc());
    EXPECT_EQ(made.isDaylightTime(), expected.isDaylightTime());
    EXPECT_EQ(made.timeZoneAbbreviation(), expected.timeZoneAbbreviation());
    EXPECT_EQ(made.toString(Qt::ISODateWithMs), expected.toString(Qt::ISODateWithMs));
    EXPECT_EQ(dateTimeText(made), dateTimeText(expected));
}

// Fixed instants (the epoch, before it, the 32-bit limit, far ahead) and every clock
// change of the zone from 2019 to 2026, with the seconds and half hours around each.
std::vector<int64_t> instantsFor(const QByteArray& zone) {
    std::vector<int64_t> out = {0,          -1,         1,          -86400 * 365, 1714521600,
                                2147483647, 2147483648, 4102444800, -2208988800};
    const QTimeZone tz(zone);
    if (!tz.isValid()) return out;
    const auto transitions = tz.transitions(QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC));
    for (const auto& t : transitions) {
        const int64_t at = t.atUtc.toSecsSinceEpoch();
        for (int64_t d : {-3600, -1800, -1, 0, 1, 1800, 3600}) out.push_back(at + d);
    }
    return out;
}

}  // namespace

TEST(LocalDateTimes, EqualQtsOwnConversionInEveryZoneAndAroundEveryClockChange) {
    // With the least number of instants each must yield: zones with clock changes every
    // year (a half hour one at Lord Howe), one without, one that stopped them in 2019.
    const std::vector<std::pair<const char*, size_t>> zones = {{nullptr, 9},
                                                               {"UTC", 9},
                                                               {"Europe/Berlin", 100},
                                                               {"America/New_York", 100},
                                                               {"Australia/Lord_Howe", 100},
                                                               {"Asia/Kathmandu", 9},
                                                               {"America/Sao_Paulo", 10}};
    for (const auto& [zone, least] : zones) {
        SCOPED_TRACE(zone ? zone : "(TZ unset)");
        ZoneScope scope(zone);
        local_date_times::checkZoneBeforeNextUse();  // as the next read of rows does
        const auto instants = instantsFor(zone ? QByteArray(zone) : QByteArray("UTC"));
        EXPECT_GE(instants.size(), least);
        for (int pass = 0; pass < 2; ++pass) {  // made, then remembered
            for (int64_t s : instants) expectSame(dateTimeFromSeconds(s), qtConversion(s), s);
        }
    }
}

// Seconds read for the first time, every few seconds of the hours around each clock change
// of 2024, in zones that change by an hour either way of UTC, one that changes by half an
// hour, and one 5:45 off UTC that does not change, each exactly as Qt makes it, after the
// app's start-up pin of the zone; which leaves a TZ that is set as it is, and with TZ unset
// names the system's zone file, so that every time is what Qt made before the pin.
TEST(LocalDateTimes, NewSecondsAroundEveryClockChangeEqualQtsOwnConversion) {
#if defined(__GLIBC__)
    const QByteArray pinned(":/etc/localtime");
#else
    const QByteArray pinned;  // only the GNU C library's zone is pinned
#endif
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    // Unset, set but empty (which the C library reads as UTC), and set to a zone.
    for (const char* zone : {static_cast<const char*>(nullptr), "", "Europe/Berlin",
                             "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zone ? zone : "(TZ unset)");
        ZoneScope scope(zone);
        const QTimeZone system = QTimeZone::systemTimeZone();
        std::vector<int64_t> changes;
        for (const auto& t : system.transitions(from, to))
            changes.push_back(t.atUtc.toSecsSinceEpoch());
        if (zone && *zone)
            EXPECT_GE(changes.size(), size_t(std::string(zone) == "Asia/Kathmandu" ? 0 : 2));
        std::vector<std::pair<int64_t, int64_t>> spans;  // from, to, in steps of 7 seconds
        for (int64_t change : changes) spans.emplace_back(change - 3 * 3600, change + 3 * 3600);
        for (const QDate day : {QDate(2024, 1, 10), QDate(2024, 7, 20)}) {
            const int64_t start = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            spans.emplace_back(start - 3600, start + 2 * 86400);
        }
        std::vector<std::pair<int64_t, QDateTime>> before;
        for (const auto& [first, last] : spans) {
            for (int64_t s = first; s < last; s += 7) before.emplace_back(s, qtConversion(s));
        }

        local_date_times::pinLocalZoneToSystemFile();
        EXPECT_EQ(qgetenv("TZ"), zone ? QByteArray(zone) : pinned);
        EXPECT_EQ(QTimeZone::systemTimeZoneId(), system.id());
        local_date_times::checkZoneBeforeNextUse();
        local_date_times::forgetRemembered();
        for (const auto& [s, made] : before) {
            expectSame(local_date_times::fromSeconds(s), made, s);
            expectSame(qtConversion(s), made, s);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(LocalDateTimes, ASecondReadIsRememberedAndAZoneChangeSeenByTheNextReadForgetsIt) {
    const int64_t summer = 1719835200;  // 2024-07-01 12:00 UTC
    {
        ZoneScope berlin("Europe/Berlin");
        local_date_times::checkZoneBeforeNextUse();
        local_date_times::fromSeconds(summer);
        const int remembered = local_date_times::rememberedCount();
        EXPECT_GE(remembered, 1);
        local_date_times::checkZoneBeforeNextUse();
        expectSame(local_date_times::fromSeconds(summer), qtConversion(summer), summer);
        EXPECT_EQ(local_date_times::rememberedCount(), remembered);
        EXPECT_EQ(local_date_times::fromSeconds(summer).time(), QTime(14, 0));
    }
    ZoneScope newYork("America/New_York");
    local_date_times::checkZoneBeforeNextUse();
    const QDateTime there = local_date_times::fromSeconds(summer);
    EXPECT_EQ(local_date_times::rememberedCount(), 1);
    expectSame(there, qtConversion(summer), summer);
    EXPECT_EQ(there.time(), QTime(8, 0));
}

TEST(LocalDateTimes, ConversionsOutsideReadsSeeAZoneChangeWithinAThousandOfThem) {
    const int64_t summer = 1719835200;  // 2024-07-01 12:00 UTC
    ZoneScope berlin("Europe/Berlin");
    local_date_times::checkZoneBeforeNextUse();
    EXPECT_EQ(local_date_times::fromSeconds(summer).time(), QTime(14, 0));
    ZoneScope newYork("America/New_York");
    // No read in between: the remembered time may stand for a while, but not for long.
    int conversions = 0;
    while (local_date_times::fromSeconds(summer).time() != QTime(8, 0) && conversions < 5000)
        ++conversions;
    EXPECT_LE(conversions, 1024);
    expectSame(local_date_times::fromSeconds(summer), qtConversion(summer), summer);
}

TEST(LocalDateTimes, AMonthOfABusyShopIsRememberedWhileTheMonthBeforeItIsReadAgain) {
    ZoneScope utc("UTC");
    local_date_times::checkZoneBeforeNextUse();
    local_date_times::forgetRemembered();
    // Two months of 9,000 sales each, the first read, then the second, then the first again.
    const int64_t start = 1714521600;
    const auto readMonth = [&](int month) {
        local_date_times::checkZoneBeforeNextUse();
        for (int64_t i = 0; i < 9000; ++i) {
            const int64_t s = start + month * 2592000 + i * 288;
            ASSERT_EQ(local_date_times::fromSeconds(s).toSecsSinceEpoch(), s);
        }
    };
    readMonth(0);
    EXPECT_EQ(local_date_times::rememberedCount(), 9000);
    readMonth(1);
    EXPECT_EQ(local_date_times::rememberedCount(), 18000);
    readMonth(0);
    EXPECT_EQ(local_date_times::rememberedCount(), 18000);
    // However many months are read, what is remembered stays bounded.
    for (int month = 2; month < 12; ++month) readMonth(month);
    EXPECT_LE(local_date_times::rememberedCount(), 2 * 16384);
    local_date_times::forgetRemembered();
    EXPECT_EQ(local_date_times::rememberedCount(), 0);
}
