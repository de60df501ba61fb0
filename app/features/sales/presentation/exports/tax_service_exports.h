#pragma once

#include <QFuture>
#include <vector>

#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/exports/tax_service_metric.h"
#include "features/sales/presentation/exports/sales_export_format.h"

class ProviderContainer;
class QWidget;

// The tax and service report's exports of the sales it has loaded, under the chosen metric:
// a warning when there are none, else the chosen writer. Completes when the file is shared or
// a notice is shown.
QFuture<void> exportTaxService(QWidget* screen, ProviderContainer& container,
                               SalesExportFormat format, const BusinessEntity& business,
                               TaxServiceMetric metric, std::vector<SaleEntity> sales);
