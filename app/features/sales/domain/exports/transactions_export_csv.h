#pragma once

#include <QString>
#include <vector>

#include "core/csv/csv_document.h"
#include "features/sales/domain/entities/sale_entity.h"

// The shown payment lines as CSV, with their net, refunded and grand totals in the business
// currency. `yes` and `no` are the words of the refunded column.
CsvDocument transactionsExportCsv(const QString& currencyCode,
                                  const std::vector<PaymentTransactionLineEntity>& lines,
                                  const QString& yes, const QString& no);
