/*
 * Everything but the id follows from the row's index, so the names, codes, categories and prices
 * repeat from run to run.
 */
#include "support/sample_catalogue.h"

#include "core/utils/id_generator.h"

std::vector<ProductEntity> sampleCatalogue(int count) {
    std::vector<ProductEntity> products;
    products.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ProductEntity p;
        p.id = generateUuid();
        // Row 7 reads "Product 7 cake" and row 8 "Product 8 tea".
        p.name = QStringLiteral("Product %1 %2")
                     .arg(i)
                     .arg(i % 7 ? QStringLiteral("tea") : QStringLiteral("cake"));
        p.sku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
        p.barcode = QStringLiteral("4%1").arg(i, 11, 10, QLatin1Char('0'));
        if (i % 3 == 0) p.description = QStringLiteral("Fresh from the bakery, item %1").arg(i);
        p.categoryId = QStringLiteral("c%1").arg(i % 12);
        // Prices climb from 1.5 to 50.5, then start again at row 50.
        p.price = 1.5 + i % 50;
        products.push_back(p);
    }
    return products;
}
