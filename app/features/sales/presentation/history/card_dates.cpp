/*
 * Renders a timestamp as a local-time date line, keeping the last day's text so that consecutive
 * calls on the same day skip the date formatting.
 */
#include "features/sales/presentation/history/card_dates.h"

#include "core/utils/english_dates.h"

namespace {

// Expects 0 to 99: 7 is appended as "07", 14 as "14".
void appendTwoDigits(QString& text, int value) {
    text += QLatin1Char(char('0' + value / 10));
    text += QLatin1Char(char('0' + value % 10));
}

}  // namespace

QString CardDates::operator()(const QDateTime& at) {
    if (!at.isValid()) return formatEnglishDate(at, QStringLiteral("MMM d, yyyy \u00B7 HH:mm"));
    const QDateTime local = at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
    const QDate day = local.date();
    // The day is compared after conversion to local time.
    if (day != day_ || dayText_.isEmpty()) {
        day_ = day;
        dayText_ = formatEnglishDate(day, QStringLiteral("MMM d, yyyy \u00B7 "));
    }
    const QTime time = local.time();
    QString text = dayText_;
    appendTwoDigits(text, time.hour());
    text += QLatin1Char(':');
    appendTwoDigits(text, time.minute());
    return text;
}
