#pragma once

#include <QFuture>

#include "features/sales/presentation/exports/sales_export_format.h"
#include "features/sales/presentation/exports/sales_export_pdf.h"

class ProviderContainer;
class QWidget;

// The sales history's exports of what it shows. Each completes when the file has been handed
// to the share service or a notice has been shown; none writes anything or changes `screen`.

// The export menu's action: a warning when there is neither a sale nor an expense to export,
// else the chosen writer.
QFuture<void> exportSales(QWidget* screen, ProviderContainer& container, SalesExportFormat format,
                          SalesExportInput input);

QFuture<void> exportSalesCsv(QWidget* screen, ProviderContainer& container, SalesExportInput input);
QFuture<void> exportSalesPdf(QWidget* screen, ProviderContainer& container, SalesExportInput input);
