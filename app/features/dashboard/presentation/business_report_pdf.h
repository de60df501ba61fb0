#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "features/dashboard/domain/reports/report_bundle.h"

class AppLocalizations;

// The business reports as a PDF on A4 portrait pages with 20-point margins, flowing from
// one page to the next. The shared export document holds one table; this report has one
// per section, so it lays its own pages out with the same conventions.
QByteArray businessReportPdf(const ReportBundle& bundle, const QString& businessName,
                             const QString& currency, const AppLocalizations& texts,
                             const QDateTime& now);
