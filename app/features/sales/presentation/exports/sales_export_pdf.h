#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/export/pdf_export_document.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/sales/domain/exports/sales_export_csv.h"

class AppLocalizations;

// What the sales history hands to both of its exports.
struct SalesExportInput {
    BusinessEntity business;
    std::vector<SaleEntity> sales;        // as shown, newest first
    std::vector<ExpenseEntity> expenses;  // as shown; empty for cashiers and while searching
    StaffNames staffNames;
    std::optional<QString> signedInName;  // the signed-in staff member's display name
};

PdfExportDocument salesExportPdf(const SalesExportInput& input, const QDateTime& generatedAt,
                                 const AppLocalizations& t);
