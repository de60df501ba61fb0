#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "core/csv/csv_document.h"
#include "features/products/domain/entities/product_entity.h"

// The catalogue's stock exports: which products, their totals and the CSV file, which has the
// columns of the import file so that it can be edited and imported again.

// Category id → name, for the business's loaded categories.
using CategoryNames = QHash<QString, QString>;

// "id,name,description,price,cost_price,is_service,barcode,sku,category,stock_qty,available"
extern const QString kProductCsvHeader;

// The products of the category the grid shows, sorted by name (code units, case-sensitive;
// ties keep their order): the selected category when it is still among the loaded ones, else
// every product, as the grid falls back to "All" when its category is gone.
std::vector<ProductEntity> productsForExport(const std::vector<ProductEntity>& products,
                                             const CategoryNames& categoryNames,
                                             const std::optional<QString>& selectedCategoryId);

struct ProductStockTotals {
    qint64 products = 0;
    qint64 stockQty = 0;  // every product's stock, services and untracked ones included
    qint64 available = 0;
};
ProductStockTotals productStockTotals(const std::vector<ProductEntity>& products);

// The SKU without surrounding spaces; "-" when missing or blank.
QString productSkuText(const ProductEntity& product);
// The name of the product's category; "-" when it has none or it is not among the names.
QString productCategoryText(const ProductEntity& product, const CategoryNames& categoryNames);
// Exactly two decimals, a point, no grouping: 7.5 → "7.50".
QString productCsvAmount(double amount);

// The stock CSV: header, one row per product, an empty line, the edit hint and the metrics.
CsvDocument productStockCsv(const std::vector<ProductEntity>& products,
                            const CategoryNames& categoryNames);

// The import template: header, two sample rows, an empty line and four hints.
CsvDocument productCsvTemplate();
