/*
 * Runs the product and category repositories against a test database and checks the stored rows
 * with plain SQL beside what the repositories return. Writes go through a repository or straight
 * into the tables; the direct ones stand for sales, finished syncs and other changes the caller
 * did not make. Live lists are followed by a Recorder, and settle lets pending work end before its
 * values are read. Refused writes are checked twice, by their error text and by the rows they must
 * leave alone.
 */
#include <gtest/gtest.h>

#include "core/database/daos/category_dao.h"
#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1714572189);

// The optional fields stay unset and the flags are mixed, so a column default taking the place of
// a held value would show. The id is there to be replaced by create.
ProductEntity sampleProduct(const QString& business = QStringLiteral("b1")) {
    ProductEntity p;
    p.id = QStringLiteral("ignored-id");
    p.businessId = business;
    p.name = QStringLiteral("Tea");
    p.price = 19.99;
    p.costPrice = 0;
    p.stockQty = 0;
    p.isAvailable = false;
    p.isService = true;
    p.tracksStock = false;
    p.createdAt = kCreated;
    p.updatedAt = kCreated;
    return p;
}

}  // namespace

TEST(Products, CreateStoresTheEntityAsHeldUnderANewId) {
    TestDb t;
    ProductRepositoryImpl repo(t.db);
    const ProductEntity p = sampleProduct();
    const QString first = await(repo.create(p));
    const QString second = await(repo.create(p));
    EXPECT_NE(first, "ignored-id");
    EXPECT_NE(first, second) << "two creates, two rows";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 2);

    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE id = ? AND description IS NULL AND "
                      "sku IS NULL AND barcode IS NULL AND image IS NULL AND category_id IS NULL",
                      {first}),
              1)
        << "nones are NULL, not column defaults";
    // Packs three flags into one number: not available, a service and not tracked give 0 * 100 + 1
    // * 10 + 0 = 10.
    EXPECT_EQ(t.count("SELECT is_available * 100 + is_service * 10 + tracks_stock FROM products "
                      "WHERE id = ?",
                      {first}),
              10);
    // The price is stored in hundredths, 19.99 as 1999, and must come back as exactly 19.99 when
    // read.
    EXPECT_EQ(t.count("SELECT price FROM products WHERE id = ?", {first}), 1999);
    EXPECT_EQ(t.text("SELECT sync_status FROM products WHERE id = ?", {first}), "pending");

    const auto read = await(repo.getById(first));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->price, 19.99);
    EXPECT_EQ(read->createdAt, kCreated);
    EXPECT_FALSE(read->description);

    const QString other = await(repo.create(sampleProduct("b2")));
    EXPECT_TRUE(await(repo.getById(other))) << "by id alone, whatever the business";
    EXPECT_FALSE(await(repo.getById("missing")));
    // The b2 product was created in between, so a size of 2 also shows that the list keeps to its
    // business.
    const auto list = await(repo.listByBusiness("b1"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, first) << "storage order";
    EXPECT_EQ(list[1].id, second);
}

TEST(Products, UpdateWritesEveryFieldButTheStockAndReportsAMissingProduct) {
    TestDb t;
    ProductRepositoryImpl repo(t.db);
    ProductEntity p = sampleProduct();
    p.id = await(repo.create(p));
    // A sale moves the stock after the caller read the product.
    t.exec("UPDATE products SET stock_qty = 5");
    // Marked as synced, so that pending further down can only come from the update.
    t.exec("UPDATE products SET sync_status = 'synced'");

    // Lets the work of the writes above end before the list is followed; otherwise it could cause
    // an extra delivery and break the exact count of 1.
    settle(*t.db);
    Recorder<ProductList> live;
    live.follow(repo.watchByBusiness("b1"));
    settle(*t.db);
    ASSERT_EQ(live.values.size(), 1u);
    EXPECT_EQ(live.last()[0].name, "Tea");

    p.name = QStringLiteral("Green tea");
    p.description = QStringLiteral("Loose");
    // Three stocks are in play: 0 as first created, 5 in the table after the sale, and 7 in the
    // entity. The update must leave the 5, or a form opened before a sale would undo it.
    p.stockQty = 7;
    p.isAvailable = true;
    p.updatedAt = kCreated.addSecs(60);
    await(repo.update(p));
    settle(*t.db);
    EXPECT_EQ(t.text("SELECT name || '/' || description || '/' || stock_qty FROM products"),
              "Green tea/Loose/5")
        << "the stored stock wins over the one read earlier";
    EXPECT_EQ(t.text("SELECT sync_status FROM products"), "pending") << "through the trigger";
    ASSERT_GE(live.values.size(), 2u);
    EXPECT_EQ(live.last()[0].name, "Green tea") << "the live list follows";

    // The id exists but belongs to b1. An update has to match both id and business, so this fails
    // as the unknown id does, and the product does not move to b2.
    ProductEntity stranger = p;
    stranger.businessId = QStringLiteral("b2");
    EXPECT_EQ(failureOf(repo.update(stranger)), "Bad state: Product not found");
    stranger = p;
    stranger.id = QStringLiteral("missing");
    EXPECT_EQ(failureOf(repo.update(stranger)), "Bad state: Product not found");
    EXPECT_EQ(t.text("SELECT business_id FROM products"), "b1") << "nothing moved";
}

// The live list reads again only the products changed since it last ran; what it delivers
// is always what a fresh read gives, whatever the change.
TEST(Products, TheLiveListAfterEachKindOfChangeIsWhatAFreshReadGives) {
    TestDb t;
    ProductRepositoryImpl repo(t.db);
    std::vector<QString> ids;
    for (int i = 0; i < 5; ++i) {
        ProductEntity p = sampleProduct();
        p.name = QStringLiteral("Tea %1").arg(i);
        ids.push_back(await(repo.create(p)));
    }
    // A product outside the followed list, for the change that concerns another business alone.
    await(repo.create(sampleProduct("b2")));
    Recorder<ProductList> live;
    live.follow(repo.watchByBusiness("b1"));
    ASSERT_TRUE(live.waitForCount(1));
    // The rows are joined in list order, so a difference in order fails as well as one in content.
    // The update time is included because a row read too early could differ in that alone.
    const auto summary = [](const auto& products) {
        QStringList out;
        for (const ProductEntity& p : products) {
            out << p.id + "/" + p.name + "/" + QString::number(p.stockQty) + "/" +
                       p.updatedAt.toString(Qt::ISODate);
        }
        return out;
    };
    // The changes build on each other and must stay in this order: ids[0] leaves b1 before it
    // comes back, and ids gains the new product along the way. The last one touches every
    // remaining row, in both businesses.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a sale's stock",
         [&] { t.exec("UPDATE products SET stock_qty = 3 WHERE id = ?", {ids[1]}); }},
        {"a rename", [&] { t.exec("UPDATE products SET name = 'Chai' WHERE id = ?", {ids[3]}); }},
        {"a new product", [&] { ids.push_back(await(repo.create(sampleProduct()))); }},
        {"another business's product",
         [&] {
             // None of the followed rows change here, yet the loop still waits for a delivery,
             // which has to equal the fresh read like the others.
             t.exec(
                 "UPDATE products SET stock_qty = 9 WHERE "
                 "business_id = 'b2'");
         }},
        {"a product that moves to another business",
         [&] { t.exec("UPDATE products SET business_id = 'b2' WHERE id = ?", {ids[0]}); }},
        {"a product that comes from another business",
         [&] { t.exec("UPDATE products SET business_id = 'b1' WHERE id = ?", {ids[0]}); }},
        {"a removed product", [&] { t.exec("DELETE FROM products WHERE id = ?", {ids[2]}); }},
        {"a row written again under a new rowid",
         [&] {
             // SQLite carries out the replacement as a delete and an insert, so the product keeps
             // its id while its rowid changes. Anything remembered by rowid would be out of date
             // after this.
             t.exec("INSERT OR REPLACE INTO products SELECT * FROM products WHERE id = ?",
                    {ids[4]});
         }},
        {"many at once", [&] { t.exec("UPDATE products SET stock_qty = stock_qty + 1"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const size_t before = live.values.size();
        change();
        // Names the products table as changed, so the live list runs again after the cases written
        // with plain SQL too.
        t.db->notifyUpdates({{QStringLiteral("products"), std::nullopt}});
        // Waiting for one more delivery than before keeps the comparison from passing on an old
        // value. settle then lets further deliveries arrive, so last() is the final one.
        ASSERT_TRUE(live.waitForCount(before + 1));
        settle(*t.db);
        EXPECT_EQ(summary(live.last()), summary(await(repo.listByBusiness("b1"))));
    }
}

TEST(Categories, CreateUpdateAndTheirSyncMark) {
    TestDb t;
    CategoryRepositoryImpl repo(t.db);
    // The id given here is replaced by create, so the returned one is put into c before the
    // update, which finds the row by it.
    CategoryEntity c{QStringLiteral("ignored"), QStringLiteral("b1"), QStringLiteral("Drinks"),
                     QStringLiteral("local_cafe"), kCreated};
    c.id = await(repo.create(c));
    EXPECT_NE(c.id, "ignored");
    t.exec("UPDATE categories SET sync_status = 'synced'");

    c.name = QStringLiteral("Hot drinks");
    await(repo.update(c));
    const auto list = await(repo.listByBusiness("b1"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Hot drinks");
    EXPECT_EQ(list[0].iconName, "local_cafe");
    EXPECT_EQ(t.text("SELECT sync_status FROM categories"), "pending");

    // As with products, a category is updated only under its own business; under b2 the row is not
    // found and stays with b1.
    c.businessId = QStringLiteral("b2");
    EXPECT_EQ(failureOf(repo.update(c)), "Bad state: Category not found");
    EXPECT_EQ(t.text("SELECT business_id FROM categories"), "b1");
}

TEST(Categories, DeleteQueuesTheTombstoneAndDeletesInOneTransaction) {
    TestDb t;
    CategoryRepositoryImpl repo(t.db);
    // keep stays in the table throughout, so a delete that took more than its one row would be
    // noticed.
    const QString keep = await(repo.create({{}, "b1", "Food", "restaurant", kCreated}));
    const QString gone = await(repo.create({{}, "b1", "Drinks", "restaurant", kCreated}));

    // A delete that fails leaves no tombstone behind.
    t.exec(
        "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.categories "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger aborts the DELETE. Since the tombstone shares its transaction, both are rolled
    // back: no tombstone and still two categories. A tombstone left behind would announce a
    // deletion that never took place.
    EXPECT_FALSE(failureOf(repo.deleteCategory(gone)).isEmpty());
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sync_tombstones"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories"), 2);
    // The trigger has to go before the next delete, which is meant to succeed.
    t.exec("DROP TRIGGER temp.refuse");

    await(repo.deleteCategory(gone));
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories WHERE id = ?", {gone}), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories WHERE id = ?", {keep}), 1);
    EXPECT_EQ(t.text("SELECT business_id || '/' || target_table || '/' || target_row_id || '/' || "
                     "sync_status FROM sync_tombstones"),
              "b1/categories/" + gone + "/pending");

    // A second delete finds no row and must not queue a second tombstone; the count of 1 at the
    // end covers this as well as the orphan.
    EXPECT_EQ(failureOf(repo.deleteCategory(gone)), "Bad state: Category not found");
    t.exec(
        "INSERT INTO categories (id, business_id, name, created_at) "
        "VALUES ('orphan', '', 'X', 1)");
    EXPECT_EQ(failureOf(repo.deleteCategory("orphan")), "Bad state: Category not found");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories WHERE id = 'orphan'"), 1);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sync_tombstones"), 1);
}

// At the DAO level an update replaces the whole row: a column left out of the fields is reset, not
// kept. A caller that wants to keep the icon has to pass it along.
TEST(Categories, DaoReplacementResetsDefaultedColumns) {
    TestDb t;
    CategoriesCompanion::InsertFields extra;
    extra.iconName = QStringLiteral("local_cafe");
    const QString id = await(t.db->categoryDao().insertCategory(CategoriesCompanion::insert(
        {.businessId = "b1", .name = "Drinks", .createdAt = kCreated}, extra)));
    // Neither failed nor local_cafe is a default, so a value that was merely kept could not pass
    // for one that was reset.
    t.exec("UPDATE categories SET sync_status = 'failed'");
    CategoriesCompanion::Fields f;
    f.id = id;
    f.businessId = QStringLiteral("b1");
    f.name = QStringLiteral("Drinks");
    f.createdAt = kCreated;
    EXPECT_TRUE(await(t.db->categoryDao().updateCategory(CategoriesCompanion(f))));
    EXPECT_EQ(t.text("SELECT icon_name || '/' || sync_status FROM categories"),
              "restaurant/pending")
        << "absent columns with a default go back to it";
}
