#pragma once

#include <QDateTime>
#include <vector>

#include "core/export/pdf_export_document.h"
#include "features/products/domain/csv/product_stock_export.h"

class AppLocalizations;

// The stock list as an export PDF: title productStockExport, "Generated: <time> | Products:
// <n>", one row per product (name, SKU, category, price, stock, availability) and the totals.
PdfExportDocument productStockPdf(const std::vector<ProductEntity>& products,
                                  const CategoryNames& categoryNames, const QString& currencyCode,
                                  const QDateTime& generatedAt, const AppLocalizations& t);
