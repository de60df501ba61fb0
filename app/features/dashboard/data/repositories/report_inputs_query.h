#pragma once

#include <QString>

#include "features/dashboard/domain/reports/report_bundle.h"
#include "features/dashboard/domain/reports/report_period.h"

class DbSession;

// Everything the business reports read, in one job: the period's closed sales, their lines
// and payments (one query each, over the sales index), the catalogue, the staff, and the
// period's expenses and stock adjustments. The low-stock threshold is left to the caller.
ReportInputs queryReportInputs(DbSession& s, const QString& businessId, const ReportPeriod& period);
