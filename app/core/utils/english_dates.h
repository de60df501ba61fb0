#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates in the fixed patterns of the screens, receipts and exports ("MMM d", "MMM d, yyyy
// HH:mm", "yyyyMMdd_HHmmss", ...): US English month names and ASCII digits whatever the
// machine's or the app's language. Times are shown in local time.
QString formatEnglishDate(const QDateTime& time, const QString& pattern);
QString formatEnglishDate(const QDate& day, const QString& pattern);

// Two days in "MMM d" joined by `separator`: "Mar 3 – Mar 9".
QString formatEnglishDayRange(const QDate& first, const QDate& last,
                              const QString& separator = QStringLiteral(" \u2013 "));
