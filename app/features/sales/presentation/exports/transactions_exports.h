#pragma once

#include <QFuture>
#include <vector>

#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/presentation/exports/sales_export_format.h"

class ProviderContainer;
class QWidget;

// The payment transactions list's exports of the lines it shows: a warning when there are
// none, else the chosen writer. Completes when the file is shared or a notice is shown.
QFuture<void> exportTransactions(QWidget* screen, ProviderContainer& container,
                                 SalesExportFormat format, const BusinessEntity& business,
                                 std::vector<PaymentTransactionLineEntity> lines);
