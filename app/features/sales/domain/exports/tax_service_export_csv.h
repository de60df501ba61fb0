#pragma once

#include <QString>
#include <vector>

#include "core/csv/csv_document.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/exports/tax_service_metric.h"

// The tax and service report as CSV: one line per listed sale with the chosen metric's amount
// under `metricLabel` (the localized word for tax or service fee), then the two totals.
CsvDocument taxServiceExportCsv(const QString& currencyCode, TaxServiceMetric metric,
                                const QString& metricLabel, const std::vector<SaleEntity>& sales,
                                const QString& yes, const QString& no);
