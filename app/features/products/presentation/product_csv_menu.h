#pragma once

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "features/products/domain/csv/product_csv_import.h"
#include "features/products/domain/csv/product_stock_export.h"

class FileChooser;
class ProviderContainer;
class QAction;
class QWidget;

// The products list's import/export menu: what each entry does, with its notices on `screen`.
// Each future finishes when the action is over (shared, imported, or its notice shown) and
// never holds an error. Nothing is shown once the screen has been closed.

// The products to export for the menu's choice: see productsForExport().
//
// "Download spreadsheet": the stock CSV, shared as "products_export_<stamp>.csv" with the
// subject "Products · Export". An empty list only shows the warning noProductsToExport.
QFuture<void> exportProductStockCsv(QWidget* screen, ProviderContainer& container,
                                    const std::vector<ProductEntity>& exportList,
                                    const CategoryNames& categoryNames);

// "Export stock PDF": the stock list as "product_stock_<stamp>.pdf", A4 landscape. An empty
// list only shows the warning noProductsToExport.
QFuture<void> exportProductStockPdf(QWidget* screen, ProviderContainer& container,
                                    const std::vector<ProductEntity>& exportList,
                                    const CategoryNames& categoryNames,
                                    const QString& currencyCode);

// "Download template": "product_import_template_<stamp>.csv", subject "Products · CSV".
QFuture<void> downloadProductCsvTemplate(QWidget* screen, ProviderContainer& container);

// "Upload spreadsheet": asks for a CSV file (`chooser`) and imports it for the business
// (ProductCsvImport) with `existingProducts`, the whole list the screen holds (empty while it
// loads). Ends with the notice importCompleted, then calls `onImported` (the screen's refresh).
// Does nothing while another import runs (`services.activity`): disable the entry meanwhile
// with disableWhileProductImportRuns().
QFuture<void> importProductsFromCsv(QWidget* screen, ProviderContainer& container,
                                    FileChooser& chooser, const QString& businessId,
                                    std::vector<ProductEntity> existingProducts,
                                    ProductCsvImportServices services,
                                    std::function<void()> onImported = {});

// Keeps the "Upload spreadsheet" entry disabled while an import runs (the container's
// productCsvImportActivityProvider), for as long as the entry lives.
void disableWhileProductImportRuns(QAction* entry, ProviderContainer& container);

// The repositories of the container's database and its import activity, for
// importProductsFromCsv.
ProductCsvImportServices productCsvImportServices(ProviderContainer& container);
