/*
 * Pins down both directions of the product CSV: the exact bytes that export and template produce,
 * and how headers, cells and whole rows are read back. The export tests build entities in memory
 * with product(), pass them with a category map to the export functions and compare the result,
 * once also through a second CSV reader. The reading tests climb from single headers and cells to
 * readProductCsvRow, which needs the column positions from ProductCsvColumns::find first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/products/domain/csv/product_csv_reading.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "support/python_csv.h"

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets the cost to half the price, so 7.5 is exported as 7.50 and 3.75. Fields not set here keep
// the entity's defaults, which the expected "Yes" and "false" cells rely on.
ProductEntity product(const char* id, const char* name, double price, int64_t stock) {
    ProductEntity p;
    p.id = q(id);
    p.businessId = q("b1");
    p.name = q(name);
    p.price = price;
    p.costPrice = price / 2;
    p.stockQty = stock;
    return p;
}

}  // namespace

TEST(ProductStockCsv, WritesTheImportColumnsThenTheHintAndTheMetrics) {
    ProductEntity tea = product("p1", "Tea, green", 7.5, -2);
    tea.categoryId = q("c1");
    // The padding is trimmed on export, and a SKU of spaces alone, as on the second product, is
    // written as "-" just like an unset one.
    tea.sku = q("  SKU-1 ");
    tea.barcode = q("4006381333931");
    tea.description = q("Loose \"leaf\"");
    // A leading "=" or "-" in a text cell gets an apostrophe, since a spreadsheet would take the
    // cell for a formula. The numeric stock of -2 is written without one.
    ProductEntity cut = product("p2", "=Cut", 25, 5);
    cut.isService = true;
    cut.isAvailable = false;
    cut.sku = q("   ");
    // This id is not in the names map, so the category cell becomes "-".
    cut.categoryId = q("gone");
    cut.description = q("-20% today");
    ProductEntity plain = product("p3", "Água", 100, 0);
    const CategoryNames names{{q("c1"), q("Hot drinks")}};

    const QByteArray bytes = productStockCsv({tea, cut, plain}, names).toUtf8();
    // Comparing bytes also fixes the LF line ends and the absence of a byte order mark. The
    // metrics add negative stock as it is: -2 + 5 + 0 = 3.
    EXPECT_EQ(bytes,
              QByteArray("id,name,description,price,cost_price,is_service,barcode,sku,category,"
                         "stock_qty,available\n"
                         "p1,\"Tea, green\",\"Loose \"\"leaf\"\"\",7.50,3.75,false,4006381333931,"
                         "SKU-1,Hot drinks,-2,Yes\n"
                         "p2,'=Cut,'-20% today,25.00,12.50,true,,-,-,5,No\n"
                         "p3,\xC3\x81gua,,100.00,50.00,false,,-,-,0,Yes\n"
                         "\n"
                         "# Edit name, description, price, cost_price, is_service and barcode, "
                         "then import this CSV.\n"
                         "# Metrics: total_products=3, total_stock_qty=3, available_products=2\n"));

    // Seven rows: the header, three products, the blank line and two comment lines.
    const QList<QStringList> rows = readCsvWithPython(bytes);
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[1], QStringList({"p1", "Tea, green", "Loose \"leaf\"", "7.50", "3.75", "false",
                                    "4006381333931", "SKU-1", "Hot drinks", "-2", "Yes"}));
    // To a plain CSV reader the apostrophe is part of the value; readProductCsvRow is what takes
    // it off again.
    EXPECT_EQ(rows[2][1], q("'=Cut"));
    EXPECT_EQ(rows[4], QStringList());
}

TEST(ProductStockCsv, TemplateHasItsExactLines) {
    // The import tests feed this template in unchanged and expect two products from it, so
    // changing a sample row affects them too.
    EXPECT_EQ(productCsvTemplate().toUtf8(),
              QByteArray("id,name,description,price,cost_price,is_service,barcode,sku,category,"
                         "stock_qty,available\n"
                         ",Sample Product,Simple product description,100.00,60.00,false,,SKU-001,"
                         "General,25,Yes\n"
                         ",Service Item,Haircut service,25.00,0.00,true,,,Services,0,Yes\n"
                         "\n"
                         "# Keep id empty for new products.\n"
                         "# To update existing products, export CSV first and keep the id "
                         "column.\n"
                         "# Existing products keep current stock_qty on import.\n"
                         "# New products with stock_qty > 0 get an opening stock adjustment "
                         "automatically.\n"));
}

TEST(ProductStockCsv, ExportsTheCategoryTheGridShowsSortedByCodeUnits) {
    ProductEntity a = product("1", "apple", 1, 0);
    ProductEntity z = product("2", "Zeta", 1, 0);
    ProductEntity m = product("3", "Mango", 1, 0);
    a.categoryId = q("fruit");
    m.categoryId = q("fruit");
    const CategoryNames names{{q("fruit"), q("Fruit")}};
    const auto ids = [](const std::vector<ProductEntity>& list) {
        QStringList out;
        for (const ProductEntity& p : list) out << p.id;
        return out;
    };
    // By code unit "M" (0x4D) comes before "Z" (0x5A) and "a" (0x61), which gives ids 3, 2, 1.
    EXPECT_EQ(ids(productsForExport({a, z, m}, names, std::nullopt)), QStringList({"3", "2", "1"}))
        << "upper case before lower case";
    EXPECT_EQ(ids(productsForExport({a, z, m}, names, q("fruit"))), QStringList({"3", "1"}));
    EXPECT_EQ(ids(productsForExport({a, z, m}, names, q("deleted"))), QStringList({"3", "2", "1"}))
        << "a category that is gone shows every product in the grid, so the export has them all";
}

TEST(ProductCsvReading, NormalisesHeadersAndCategoryNames) {
    EXPECT_EQ(normalizeCsvHeader(q("  Name ")), q("name"));
    EXPECT_EQ(normalizeCsvHeader(q("Cost Price")), q("cost_price"));
    // Each inner space becomes its own underscore, whereas category names collapse a run of
    // whitespace to one space.
    EXPECT_EQ(normalizeCsvHeader(q("Cost  Price")), q("cost__price"));
    EXPECT_EQ(normalizeCategoryName(q("  Hot \t  Drinks ")), q("hot drinks"));

    // Positions count from 0 in file order. The second cost header at 3 and the second name at 6
    // lose to the columns chosen before them.
    const ProductCsvColumns c =
        ProductCsvColumns::find({q(" Name "), q("PRICE"), q("Cost Price"), q("costprice"),
                                 q("stock"), q("isservice"), q("name"), q("Category")});
    EXPECT_EQ(c.name, 0) << "the leftmost of two";
    EXPECT_EQ(c.price, 1);
    EXPECT_EQ(c.cost, 2) << "cost_price before costprice";
    EXPECT_EQ(c.stock, 4);
    EXPECT_EQ(c.service, 5);
    EXPECT_EQ(c.category, 7);
    EXPECT_FALSE(c.id);
    EXPECT_FALSE(c.barcode);
}

TEST(ProductCsvReading, ReadsYesNoAndNumbersStrictly) {
    for (const char* yes : {"true", " YES ", "1", "y"})
        EXPECT_EQ(parseCsvBool(q(yes)), true) << yes;
    for (const char* no : {"false", "No", "0", "N"}) EXPECT_EQ(parseCsvBool(q(no)), false) << no;
    // Unrecognised text gives no value rather than false, so a caller can tell "no" from
    // "unreadable".
    for (const char* none : {"", "maybe", "2"}) EXPECT_EQ(parseCsvBool(q(none)), std::nullopt);

    // An empty value marks text that must be refused whole: "12abc" does not yield 12, nor "1,200"
    // yield 1.
    const struct {
        const char* text;
        std::optional<double> value;
    } decimals[] = {
        {"100", 100},  {"7.5", 7.5},  {"-2.25", -2.25}, {"+3", 3},     {"1e3", 1000},
        {".5", 0.5},   {"5.", 5},     {"", {}},         {"1,200", {}}, {"$5", {}},
        {"1 200", {}}, {"12abc", {}}, {"0x10", {}},
    };
    for (const auto& d : decimals) EXPECT_EQ(parseCsvDecimal(q(d.text)), d.value) << d.text;
    // These must come back as non-finite values, not as nullopt: a cost without a value falls
    // back, while a non-finite one makes the row unreadable. "1e999" gets here by overflowing a
    // double.
    for (const char* nonFinite : {"NaN", "nan", "inf", "-Infinity", "1e999"}) {
        const auto v = parseCsvDecimal(q(nonFinite));
        ASSERT_TRUE(v) << nonFinite;
        EXPECT_FALSE(std::isfinite(*v)) << nonFinite;
    }

    EXPECT_EQ(parseCsvWholeNumber(q("25")), 25);
    EXPECT_EQ(parseCsvWholeNumber(q("-3")), -3);
    // "25.0" is refused although its value is whole, and the twenty nines exceed the 64-bit
    // maximum of 9223372036854775807.
    for (const char* none : {"25.0", "abc", "", "99999999999999999999"})
        EXPECT_EQ(parseCsvWholeNumber(q(none)), std::nullopt) << none;
}

TEST(ProductCsvReading, RowsWithANonFiniteOrUnstorablePriceOrCostAreUnreadable) {
    const ProductCsvColumns c = ProductCsvColumns::find({q("name"), q("price"), q("cost_price")});
    const auto readable = [&](const char* price, const char* cost) {
        return readProductCsvRow({q("Tea"), q(price), q(cost)}, c).readable();
    };
    EXPECT_TRUE(readable("2.50", ""));
    EXPECT_TRUE(readable("2.50", "abc")) << "an unreadable cost falls back; it is not a number";
    EXPECT_FALSE(readable("NaN", "1"));
    EXPECT_FALSE(readable("Infinity", "1"));
    // 1e300 is finite as a double, so a check for NaN and infinity alone would let it through.
    EXPECT_FALSE(readable("1e300", "1")) << "no minor units hold it";
    EXPECT_FALSE(readable("2", "nan"));
    EXPECT_FALSE(readable("2", "-inf"));
    // A name of spaces alone counts as missing, even beside a valid price.
    EXPECT_FALSE(readProductCsvRow({q(" "), q("2")}, c).readable());

    // The order matters: before trimming, the space stands first and would hide the apostrophe.
    const ProductCsvRow guarded = readProductCsvRow({q(" '=Tea "), q("2"), q("")}, c);
    EXPECT_EQ(guarded.name, q("=Tea")) << "trimmed, then the export's apostrophe removed";
    // The import relies on this empty value to leave an existing product's service setting as it
    // was.
    EXPECT_FALSE(guarded.service) << "no service column: nothing said about it";
}
