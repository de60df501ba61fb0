/*
 * Formats dates through one shared US English locale, named explicitly so that the default locale
 * has no influence. The range form formats both days with the same pattern and joins them.
 */
#include "core/utils/english_dates.h"

#include <QLocale>

namespace {

const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

}  // namespace

QString formatEnglishDate(const QDateTime& time, const QString& pattern) {
    // A time held in UTC or another zone is converted first, so its printed date can differ from
    // its own.
    return english().toString(time.toLocalTime(), pattern);
}

QString formatEnglishDate(const QDate& day, const QString& pattern) {
    return english().toString(day, pattern);
}

QString formatEnglishDayRange(const QDate& first, const QDate& last, const QString& separator) {
    const QString pattern = QStringLiteral("MMM d");
    return formatEnglishDate(first, pattern) + separator + formatEnglishDate(last, pattern);
}
