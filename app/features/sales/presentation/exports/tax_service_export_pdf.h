#pragma once

#include <QDateTime>
#include <vector>

#include "core/export/pdf_export_document.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/exports/tax_service_metric.h"

class AppLocalizations;

// The localized word the report shows for a metric: `tax` or `serviceFee`.
QString taxServiceMetricLabel(TaxServiceMetric metric, const AppLocalizations& t);

PdfExportDocument taxServiceExportPdf(const BusinessEntity& business, TaxServiceMetric metric,
                                      const std::vector<SaleEntity>& sales,
                                      const QDateTime& generatedAt, const AppLocalizations& t);
