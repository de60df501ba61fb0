/*
 * Formats export times through the shared English date formatter and builds file names from them.
 */
#include "core/csv/export_stamp.h"

#include "core/utils/english_dates.h"

namespace {

QString format(const QDateTime& time, const char* pattern) {
    return formatEnglishDate(time, QLatin1String(pattern));
}

}  // namespace

QString formatExportStamp(const QDateTime& time) { return format(time, kExportStampPattern); }

QString formatExportDate(const QDateTime& time) { return format(time, kExportDatePattern); }

QString exportFileName(const QString& prefix, const QDateTime& time, const QString& extension) {
    QString name = prefix;
    // "sales" and "sales_" give the same name; the extension is passed without its dot, which is
    // added below.
    if (!name.endsWith(QLatin1Char('_'))) name += QLatin1Char('_');
    return name + formatExportStamp(time) + QLatin1Char('.') + extension;
}
