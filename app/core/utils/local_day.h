#pragma once

#include <QDate>
#include <QDateTime>

// Every day boundary of the app comes from here. A local day starts at the first moment of its
// date that exists on the local clock: midnight, or 01:00 in a zone whose clocks jump from
// 23:59:59 straight to 01:00, and the first of two midnights where the clocks go back over
// it. It ends where the next day starts, so a day of 23 or 25 hours still holds every moment
// of its date, and each moment lies in exactly one day. Only startOfLocalDay finds a day's
// start; the rest of the app asks it.
QDateTime startOfLocalDay(const QDate& day);
QDateTime endOfLocalDay(const QDate& day);

// The local date of a moment.
QDate localDateOf(const QDateTime& time);

// From the start of `first` to the end of `last`: whole local days, both included.
struct LocalDaySpan {
    QDateTime from;  // inclusive
    QDateTime to;    // exclusive
};
LocalDaySpan localDaySpan(const QDate& first, const QDate& last);

// The `days` local days that end with the day of `now` (today alone for 1).
LocalDaySpan localDaysEndingToday(int days, const QDateTime& now);
