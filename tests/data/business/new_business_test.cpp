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

    const QString id = await(repo.create(made));
    const std::optional<BusinessEntity> created = await(repo.getById(id));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->blockSaleWhenOutOfStock, stored->blockSaleWhenOutOfStock);
    EXPECT_EQ(created->minStockQuantityAlert, stored->minStockQuantityAlert);
    EXPECT_EQ(created->discountMode, stored->discountMode);
}
