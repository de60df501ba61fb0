#include "features/sales/presentation/history/card_dates.h"

#include <gtest/gtest.h>

#include "core/utils/english_dates.h"

// The cards' date line, one day's part shared by the cards of that day, reads as the one
// pattern formatted for each card alone, in the order a list hands the times over.
TEST(CardDates, ReadAsThePatternFormattedForEachCard) {
    const QDateTime times[] = {
        QDateTime(QDate(2026, 3, 4), QTime(14, 5, 59)),
        QDateTime(QDate(2026, 3, 4), QTime(9, 0)),
        QDateTime(QDate(2026, 3, 4), QTime(0, 0)),
        QDateTime(QDate(2026, 3, 3), QTime(23, 59, 30)),
        QDateTime(QDate(2025, 12, 31), QTime(10, 30)),
        QDateTime(QDate(2026, 3, 4), QTime(7, 7)),
        QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC),
        QDateTime(),
    };
    CardDates cardDates;
    for (const QDateTime& at : times) {
        SCOPED_TRACE(at.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(cardDates(at), formatEnglishDate(at, QStringLiteral("MMM d, yyyy \u00B7 HH:mm")));
    }
    EXPECT_EQ(cardDates(QDateTime(QDate(2026, 3, 4), QTime(14, 5))),
              QStringLiteral("Mar 4, 2026 \u00B7 14:05"));
}
