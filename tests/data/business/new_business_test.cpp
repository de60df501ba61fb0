/*
 * Checks that the defaults in the domain code agree with those in the table definition, and that
 * creating a business clears away orphaned rows. The first test reads a row inserted by raw SQL
 * and compares it with an entity made in memory, then stores that entity and compares once more.
 * The second plants rows under a business id that has no business and runs both ways of creating
 * one over them.
 */
#include "features/business/domain/entities/new_business.h"

#include <gtest/gtest.h>

#include "business_test_support.h"
#include "features/business/data/repositories/business_repository_impl.h"

using namespace business_test;

// A business inserted with its name alone takes the table's defaults; a new business from
// the domain must read back the same, whichever way it is stored.
TEST(NewBusiness, AgreesWithTheDefaultsOfTheBusinessesTable) {
    TestDb t;
    BusinessRepositoryImpl repo{t.db, AppConfig::forThisBuild()};
    addBusiness(t, QStringLiteral("by-table"), 1'700'000'000'000);
    const std::optional<BusinessEntity> stored = await(repo.getById(QStringLiteral("by-table")));
    ASSERT_TRUE(stored);

    // Name and creation time are taken from the stored row, so that a mismatch below can only come
    // from a default that differs between the two places.
    const BusinessEntity made = newBusiness(stored->name, stored->createdAt);
    EXPECT_EQ(made.currency, stored->currency);
    EXPECT_EQ(made.blockSaleWhenOutOfStock, stored->blockSaleWhenOutOfStock);
    EXPECT_EQ(made.allowCreditSales, stored->allowCreditSales);
    EXPECT_EQ(made.discountEnabled, stored->discountEnabled);
    EXPECT_EQ(made.discountMode, stored->discountMode);
    EXPECT_EQ(made.discountValue, stored->discountValue);
    EXPECT_EQ(made.taxPercent, stored->taxPercent);
    EXPECT_EQ(made.serviceChargePercent, stored->serviceChargePercent);
    EXPECT_EQ(made.minStockQuantityAlert, stored->minStockQuantityAlert);
    EXPECT_EQ(made.syncEnabled, stored->syncEnabled);

    // Storing the entity writes its values through the repository instead of leaving them to the
    // table, so this second reading also covers the way the fields are mapped to columns.
    const QString id = await(repo.create(made));
    const std::optional<BusinessEntity> created = await(repo.getById(id));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->blockSaleWhenOutOfStock, stored->blockSaleWhenOutOfStock);
    EXPECT_EQ(created->minStockQuantityAlert, stored->minStockQuantityAlert);
    EXPECT_EQ(created->discountMode, stored->discountMode);
}

// Rows an unfinished join left without their business go when a business is created, however
// it is created; rows that wait for upload stay.
TEST(NewBusiness, CreatingABusinessRemovesRowsLeftWithoutTheirBusiness) {
    // Each way of creating a business gets its own database, since the first run would already
    // have removed the rows that the second has to find.
    for (const bool first : {true, false}) {
        TestDb t;
        BusinessRepositoryImpl repo{t.db, AppConfig::forThisBuild()};
        // Both products belong to 'gone', for which there is no businesses row. They differ in
        // sync_status: p1 is 'synced' and may go, p2 is 'pending' and has to survive.
        t.exec(QStringLiteral(
            "INSERT INTO products (id, business_id, name, price, created_at, updated_at, "
            "sync_status) VALUES ('p1', 'gone', 'Tea', 100, 0, 0, 'synced'), ('p2', 'gone', "
            "'Own', 100, 0, 0, 'pending')"));
        t.exec(
            QStringLiteral("INSERT INTO staff_users (id, business_id, display_name, role, "
                           "pin_salt, pin_hash, created_at, sync_status) VALUES ('s1', 'gone', "
                           "'Ada', 'admin', 'x', 'y', 0, 'synced')"));
        const BusinessEntity made =
            newBusiness(QStringLiteral("Shop"), QDateTime::currentDateTime());
        if (first) {
            await(repo.createFirstBusinessWithAdmin(QStringLiteral("Bo"), made,
                                                    QStringLiteral("1234")));
        } else {
            await(repo.create(made));
        }
        EXPECT_EQ(t.text(QStringLiteral("SELECT group_concat(id) FROM products WHERE business_id = "
                                        "'gone'")),
                  "p2");
        EXPECT_EQ(t.count(QStringLiteral("SELECT COUNT(*) FROM staff_users WHERE business_id = "
                                         "'gone'")),
                  0);
    }
}
