/*
 * Formats export dates and file names, and supplies the current time from a shared, replaceable
 * clock. Times are turned into local time and written in a fixed US English locale, so the user's
 * language does not change them.
 */
#include "core/export/csv/export_stamp.h"

#include <QLocale>

namespace {

std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

QString format(const QDateTime& time, const char* pattern) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), QLatin1String(pattern));
}

}  // namespace

QString formatExportStamp(const QDateTime& time) { return format(time, kExportStampPattern); }

QString formatExportDate(const QDateTime& time) { return format(time, kExportDatePattern); }

QString exportFileName(const QString& prefix, const QDateTime& time, const QString& extension) {
    QString name = prefix;
    // "sales" and "sales_" both start the name with "sales_".
    if (!name.endsWith(QLatin1Char('_'))) name += QLatin1Char('_');
    return name + formatExportStamp(time) + QLatin1Char('.') + extension;
}

QDateTime exportNow() {
    const std::shared_ptr<Clock>& clock = clockSlot();
    return (clock ? clock : Clock::system())->now();
}

// A null clock brings the system clock back.
void setExportClock(std::shared_ptr<Clock> clock) { clockSlot() = std::move(clock); }
