/*
 * Builds a thousand varied products for one business, exports them as CSV, imports that text into
 * a second business and checks that nothing is lost on the way. sourceProduct derives each product
 * from its index, and seed writes them straight through the DAO. The test then compares three
 * exports: the source's, the target's after the first import, and the target's after taking in its
 * own file. Ids read back from the database link the first two, as they are the one part allowed
 * to differ.
 */
#include "core/database/daos/product_dao.h"
#include "core/utils/money_minor_units.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "import_fixture.h"

namespace {

// Names and notes that need quoting, the formula guard, or more than ASCII.
const char* const kAwkward[] = {
    "Tea, green", "Say \"cheese\"", "Two\nlines", "=SUM(A1)", "+44 sauce", "-5 diet",
    "@home",      "\tTabbed",       "'=quoted",   "Água ₦ €", "日本茶",
};

// The values follow from i, so a failing row can be worked out by hand: 22 gives the name "Tea,
// green #0022", the description "+44 sauce note", price 815 and cost 286 in minor units, and stock
// 34. categoryIds must not be empty, because its size is a divisor.
ProductEntity sourceProduct(int i, const QList<QString>& categoryIds) {
    const int n = int(std::size(kAwkward));
    ProductEntity p;
    p.businessId = QStringLiteral("src");
    // The second arg() fills the lowest marker left, so a text in kAwkward must not itself contain
    // something like "%1".
    p.name = QStringLiteral("%1 #%2")
                 .arg(QString::fromUtf8(kAwkward[i % n]))
                 .arg(i, 4, 10, QLatin1Char('0'));
    if (i % 3 != 0)
        p.description = QString::fromUtf8(kAwkward[(i + 4) % n]) + QStringLiteral(" note");
    p.price = fromMinorUnits(1 + (i * 37) % 5000);
    p.costPrice = fromMinorUnits((i * 13) % 3000);
    if (i % 4 != 0) p.barcode = QStringLiteral("%1").arg(4000000000000LL + i);
    p.categoryId = categoryIds[i % categoryIds.size()];
    p.isService = i % 10 == 0;
    // i * 7 is a multiple of 120 only when i is, and such an i is a service anyway, so each
    // product that is no service has stock above zero.
    p.stockQty = p.isService ? 0 : (i * 7) % 120;
    p.createdAt = p.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(i);
    return p;
}

// The catalogue in one transaction: seeding is not what this test is about.
void seed(AppDatabase& db, const std::vector<ProductEntity>& catalogue) {
    await(db.transaction([catalogue](DbSession& s) {
        for (const ProductEntity& p : catalogue) {
            // No id is set, so the test has to read the products back to learn theirs.
            ProductsCompanion::Fields f;
            f.businessId = p.businessId;
            f.name = p.name;
            f.description = p.description;
            f.price = p.price;
            f.costPrice = p.costPrice;
            f.stockQty = p.stockQty;
            f.sku = p.sku;
            f.barcode = p.barcode;
            f.image = p.image;
            f.categoryId = p.categoryId;
            f.isAvailable = p.isAvailable;
            f.isService = p.isService;
            f.tracksStock = p.tracksStock;
            f.createdAt = p.createdAt;
            f.updatedAt = p.updatedAt;
            ProductDao::insertProduct(s, ProductsCompanion(std::move(f)));
        }
    }));
}

}  // namespace

// The stock CSV is the import file: what one business exports, another imports and exports
// again the same, line for line, but for the new ids that the import gives its new products;
// importing that file again into the same business, matched by id, changes nothing at all.
TEST_F(ImportFixture, AThousandProductsSurviveExportImportExport) {
    const QStringList names = {"General", "Drinks", "Hot, \"spicy\"", "=Formula", "Café"};
    QList<QString> sourceCategories;
    CategoryNames sourceNames;
    for (const QString& name : names) {
        CategoryEntity c;
        c.businessId = "src";
        c.name = name;
        c.createdAt = now;
        const QString id = await(categories->create(c));
        sourceCategories << id;
        sourceNames.insert(id, name);
    }
    std::vector<ProductEntity> catalogue;
    for (int i = 0; i < 1000; ++i) catalogue.push_back(sourceProduct(i, sourceCategories));
    seed(*t.db, catalogue);
    const std::vector<ProductEntity> source =
        productsForExport(await(products->listByBusiness("src")), sourceNames, std::nullopt);
    ASSERT_EQ(source.size(), 1000u);
    const QByteArray first = productStockCsv(source, sourceNames).toUtf8();

    // The empty business has the same category names (it always has "General").
    CategoryNames targetNames;
    for (const QString& name : names) {
        CategoryEntity c;
        c.businessId = business;
        c.name = name;
        c.createdAt = now;
        targetNames.insert(await(categories->create(c)), name);
    }
    ASSERT_TRUE(list().empty());
    ProductCsvImportSummary expected;
    expected.created = 1000;
    // The whole summary is compared, so a row counted under anything but created fails here.
    EXPECT_EQ(import(first, list()), expected);
    const std::vector<ProductEntity> imported =
        productsForExport(list(), targetNames, std::nullopt);
    ASSERT_EQ(imported.size(), 1000u);
    const QByteArray second = productStockCsv(imported, targetNames).toUtf8();

    QByteArray secondWithSourceIds = second;
    // Rows are paired by position, which relies on both exports listing the products in the same
    // order. The ids are swapped in a copy, since second is imported unchanged below.
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_NE(imported[i].id, source[i].id);
        secondWithSourceIds.replace(imported[i].id.toUtf8(), source[i].id.toUtf8());
    }
    EXPECT_EQ(secondWithSourceIds, first);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments WHERE business_id = 'src'"), 0);
    // One opening adjustment is expected per product with stock: 900 of the 1000, as every tenth
    // is a service with none.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments WHERE business_id = ? AND "
                      "reason_code = 'initial_stock'",
                      {business}),
              t.count("SELECT COUNT(*) FROM products WHERE business_id = 'src' AND stock_qty > 0"));

    // A matched row counts as updated even when its values are the same.
    ProductCsvImportSummary updatedAll;
    updatedAll.updated = 1000;
    EXPECT_EQ(import(second, list()), updatedAll);
    const QByteArray third =
        productStockCsv(productsForExport(list(), targetNames, std::nullopt), targetNames).toUtf8();
    EXPECT_EQ(third, second);
}
