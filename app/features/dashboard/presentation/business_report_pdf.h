#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "features/dashboard/domain/reports/report_bundle.h"

class AppLocalizations;

// The currency signs a PDF's standard fonts may lack, written as their codes.
QString safeReportPdfText(const QString& text);

// The business reports as a PDF on A4 portrait pages with 20-point margins, flowing from
// one page to the next.
QByteArray businessReportPdf(const ReportBundle& bundle, const QString& businessName,
                             const QString& currency, const AppLocalizations& texts,
                             const QDateTime& now);
