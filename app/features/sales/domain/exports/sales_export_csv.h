#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "core/csv/csv_document.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/sales/domain/entities/sale_entity.h"

// The figures both sales exports add up, over the shown sales and expenses, in major units
// as the entities hold them (no rounding before the final formatting).
struct SalesExportTotals {
    double total = 0;  // subtotals, refunded sales included
    double taxTotal = 0;
    double serviceFeeTotal = 0;
    double netSales = 0;       // final amounts of sales not refunded
    double refundedSales = 0;  // final amounts of refunded sales
    double grandTotal = 0;     // every final amount
    double totalExpenses = 0;
    double netAfterExpenses() const { return netSales - totalExpenses; }

    static SalesExportTotals of(const std::vector<SaleEntity>& sales,
                                const std::vector<ExpenseEntity>& expenses);
};

// Staff member id -> display name, as the sales history knows them.
using StaffNames = QHash<QString, QString>;

// The sales history as CSV: the sales block, the expenses block when there are expenses, and
// the summary in the business currency.
CsvDocument salesExportCsv(const QString& currencyCode, const std::vector<SaleEntity>& sales,
                           const std::vector<ExpenseEntity>& expenses,
                           const StaffNames& staffNames);
