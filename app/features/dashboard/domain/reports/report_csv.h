#pragma once

#include <QString>

#include "core/csv/csv_document.h"
#include "features/dashboard/domain/reports/report_bundle.h"

class AppLocalizations;

// The business reports as CSV: one section after another, apart by one empty line; names
// that people typed carry the formula guard.
CsvDocument businessReportCsv(const ReportBundle& bundle, const QString& currency,
                              const AppLocalizations& texts);
