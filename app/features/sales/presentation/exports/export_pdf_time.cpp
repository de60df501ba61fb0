#include "features/sales/presentation/exports/export_pdf_time.h"

#include <QLocale>

QString salesPdfGeneratedTime(const QDateTime& time) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy HH:mm"));
}
