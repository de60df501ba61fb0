/*
 * Selects, totals and writes products as CSV whose columns the import can find again.
 * productsForExport picks and sorts the rows; productStockCsv takes a list of products, formats
 * each one through the small text functions and ends with totals over the same list, so the
 * metrics describe the rows above them. productCsvTemplate builds its file from fixed lines
 * instead. The functions keep no state and leave their input unchanged.
 */
#include "features/products/domain/csv/product_stock_export.h"

#include <algorithm>
#include <cstdlib>

#include "core/utils/money_minor_units.h"

// The cells in productStockCsv follow this order, so a column moved here has to move there too.
// The import finds columns by name, through ProductCsvColumns::find, so a renamed one must stay
// among the names accepted there.
const QString kProductCsvHeader = QStringLiteral(
    "id,name,description,price,cost_price,is_service,barcode,sku,category,stock_qty,available");

std::vector<ProductEntity> productsForExport(const std::vector<ProductEntity>& products,
                                             const CategoryNames& categoryNames,
                                             const std::optional<QString>& selectedCategoryId) {
    const bool filtered = selectedCategoryId && categoryNames.contains(*selectedCategoryId);
    std::vector<ProductEntity> out;
    // `filtered` implies a selected id, so a product without a category never equals it and is
    // left out.
    for (const ProductEntity& p : products)
        if (!filtered || p.categoryId == selectedCategoryId) out.push_back(p);
    std::stable_sort(out.begin(), out.end(), [](const ProductEntity& a, const ProductEntity& b) {
        return a.name < b.name;
    });
    return out;
}

ProductStockTotals productStockTotals(const std::vector<ProductEntity>& products) {
    ProductStockTotals t;
    for (const ProductEntity& p : products) {
        ++t.products;
        // Negative stock lowers the total: 5 and -2 give 3.
        t.stockQty += p.stockQty;
        if (p.isAvailable) ++t.available;
    }
    return t;
}

QString productSkuText(const ProductEntity& product) {
    const QString sku = product.sku.value_or(QString()).trimmed();
    return sku.isEmpty() ? QStringLiteral("-") : sku;
}

QString productCategoryText(const ProductEntity& product, const CategoryNames& categoryNames) {
    if (product.categoryId) {
        const auto found = categoryNames.constFind(*product.categoryId);
        if (found != categoryNames.cend()) return *found;
    }
    return QStringLiteral("-");
}

QString productCsvAmount(double amount) {
    // Through minor units, the way the amount is stored, so no binary fraction shows.
    const int64_t minor = toMinorUnits(amount);
    // Negating as unsigned keeps the lowest int64_t from overflowing. The sign is written apart
    // because the whole part may be 0: -0.25 gives minor -25 and magnitude 25, hence "-0.25".
    const uint64_t magnitude = minor < 0 ? 0 - uint64_t(minor) : uint64_t(minor);
    // The remainder is padded to two digits: 7.05 is 705 minor units, and its remainder 5 has to
    // appear as "05", or the text would read 7.5.
    return (minor < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

CsvDocument productStockCsv(const std::vector<ProductEntity>& products,
                            const CategoryNames& categoryNames) {
    CsvDocument csv;
    csv.addLine(kProductCsvHeader);
    for (const ProductEntity& p : products) {
        const QString sku = productSkuText(p);
        const QString category = productCategoryText(p, categoryNames);
        // The "-" placeholders are the app's own words, not people's text.
        const auto textOrDash = [](const QString& v) {
            return v == QLatin1String("-") ? CsvField::plain(v) : CsvField::text(v);
        };
        csv.addRow({
            CsvField::text(p.id),
            CsvField::text(p.name),
            CsvField::text(p.description.value_or(QString())),
            CsvField::plain(productCsvAmount(p.price)),
            CsvField::plain(productCsvAmount(p.costPrice)),
            CsvField::plain(p.isService ? QStringLiteral("true") : QStringLiteral("false")),
            CsvField::text(p.barcode.value_or(QString())),
            textOrDash(sku),
            textOrDash(category),
            CsvField::plain(QString::number(p.stockQty)),
            CsvField::plain(p.isAvailable ? QStringLiteral("Yes") : QStringLiteral("No")),
        });
    }
    const ProductStockTotals t = productStockTotals(products);
    csv.addLine(QString());
    csv.addLine(QStringLiteral(
        "# Edit name, description, price, cost_price, is_service and barcode, then import this "
        "CSV."));
    csv.addLine(QStringLiteral("# Metrics: total_products=%1, total_stock_qty=%2, "
                               "available_products=%3")
                    .arg(t.products)
                    .arg(t.stockQty)
                    .arg(t.available));
    return csv;
}

CsvDocument productCsvTemplate() {
    CsvDocument csv;
    // These lines carry their own commas, which must match the header: each sample row starts with
    // one for its empty id and has ten in all. The header is spelled out apart from
    // kProductCsvHeader, so a change to one is needed in both.
    for (const char* line : {
             "id,name,description,price,cost_price,is_service,barcode,sku,category,stock_qty,"
             "available",
             ",Sample Product,Simple product "
             "description,100.00,60.00,false,,SKU-001,General,25,Yes",
             ",Service Item,Haircut service,25.00,0.00,true,,,Services,0,Yes",
             "",
             "# Keep id empty for new products.",
             "# To update existing products, export CSV first and keep the id column.",
             "# Existing products keep current stock_qty on import.",
             "# New products with stock_qty > 0 get an opening stock adjustment automatically.",
         })
        csv.addLine(QString::fromUtf8(line));
    return csv;
}
