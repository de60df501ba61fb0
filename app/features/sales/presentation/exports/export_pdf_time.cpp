/*
 * Formats a report PDF's generated-at time through the shared English date formatter.
 */
#include "features/sales/presentation/exports/export_pdf_time.h"

#include "core/utils/english_dates.h"

QString salesPdfGeneratedTime(const QDateTime& time) {
    return formatEnglishDate(time, QStringLiteral("MMM d, yyyy HH:mm"));
}
