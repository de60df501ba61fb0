#pragma once

#include <QString>

#include "features/dashboard/domain/reports/report_bundle.h"

class AppLocalizations;

// One CSV cell: quotes doubled, the cell quoted when it holds a comma, a quote or a line
// break. A cell that a spreadsheet would run as a formula (=, +, -, @, tab, carriage return
// first) gets a leading apostrophe, so a product named "=HYPERLINK(...)" stays text.
QString reportCsvCell(const QString& text);

// The business reports as CSV: LF line ends, sections apart by one empty line.
QString businessReportCsv(const ReportBundle& bundle, const QString& currency,
                          const AppLocalizations& texts);
