/*
 * Runs the sale completion service on the fixture's database and checks both what it returns and
 * what it leaves in the tables. The service is built anew for each test on the same database the
 * helpers write to, so a sale completed through it can be read again with the fixture's own
 * accessors. A completion has two stages, the write and then the read-back, and the tests hold
 * them apart: a refusal in the first leaves no rows, while a failure in the second is reported
 * beside the id of a stored sale. The loader is also called directly, to pin which names and which
 * sales it returns.
 */
#include "features/sales/data/services/sale_completion_service_impl.h"
#include "features/sales/data/services/stored_sale_loader_impl.h"
#include "sales_fixture.h"

namespace {

class SaleCompletionServiceTest : public SalesFixture {
protected:
    void SetUp() override {
        SalesFixture::SetUp();
        // The base SetUp has to run first, because db is dereferenced here. With the kitchen off,
        // items are expected to be stored as completed.
        service = std::make_unique<SaleCompletionServiceImpl>(*db, /*kitchenEnabled=*/false);
    }
    QString addStaff(const QString& name, bool active) {
        const QString id = generateUuid();
        // Only the id, business, name and active flag vary; the role and pin columns get fixed
        // filler. The flag is bound as an integer, so true is stored as 1.
        exec(
            "INSERT INTO staff_users (id, business_id, display_name, role, pin_salt, pin_hash, "
            "is_active, created_at) VALUES (?, ?, ?, 'cashier', 's', 'h', ?, 1700000000)",
            {id, business, name, int64_t(active)});
        return id;
    }
    SaleCompletionRequest request(std::vector<CartLine> lines, double total) {
        SaleCompletionRequest r;
        // With enforcement on, a line asking for more than the stock is refused instead of driving
        // the stock below zero.
        r.enforceStock = true;
        r.businessId = business;
        r.lines = std::move(lines);
        // One cash payment carries the whole sale, so total must equal the sum of the lines or the
        // sale is refused.
        r.payments = {{QStringLiteral("Cash"), total}};
        r.saleType = SaleType::cash;
        return r;
    }
    std::unique_ptr<SaleCompletionServiceImpl> service;
};

TEST_F(SaleCompletionServiceTest, StockCheckStopsAtTheFirstLineTheStockCannotCover) {
    const QString cola = addProduct({.name = "Cola", .stock = 2});
    const QString tea = addProduct({.name = "Tea", .stock = 1});
    const QString untracked = addProduct({.name = "Ice", .stock = 0, .tracksStock = false});
    // The trailing underscore keeps this local from hiding the fixture's service member, which the
    // loop below calls.
    const QString service_ = addProduct({.name = "Delivery", .stock = 0, .isService = true});
    struct Case {
        const char* name;
        std::vector<CartLine> lines;
        std::optional<StockShortage> expected;
    };
    // The order of lines matters. In the second case the first cola line (1 of 2) passes, tea asks
    // for 3 of 1 and ends the check, so the cola line asking for 9 is not the one reported. The
    // name comes from the product, not from the line's older text. A product that no longer exists
    // has no stock figure at all, which is nullopt and not 0.
    const std::vector<Case> cases = {
        {"covered, untracked and services pass",
         {{cola, "Cola", 2.5, 2}, {untracked, "Ice", 1, 9}, {service_, "Delivery", 3, 4}},
         std::nullopt},
        {"the product's own name and figures",
         {{cola, "Cola", 2.5, 1}, {tea, "Old tea name", 2, 3}, {cola, "Cola", 2.5, 9}},
         StockShortage{"Tea", 1, 3}},
        {"a gone product is named after the line",
         {{"gone", "Scone", 1.5, 1}, {tea, "Tea", 2, 3}},
         StockShortage{"Scone", std::nullopt, 1}},
    };
    for (const Case& c : cases) {
        const auto gap = await(service->checkStock(c.lines));
        ASSERT_EQ(gap.has_value(), c.expected.has_value()) << c.name;
        // Both sides are empty at this point, since the assertion above compared them, so there
        // are no fields left to compare.
        if (!gap) continue;
        EXPECT_EQ(gap->name, c.expected->name) << c.name;
        EXPECT_EQ(gap->inStock, c.expected->inStock) << c.name;
        EXPECT_EQ(gap->wanted, c.expected->wanted) << c.name;
    }
}

TEST_F(SaleCompletionServiceTest, CompletionStoresTheSaleAndReadsItBackAsStored) {
    const QString cola = addProduct({.name = "Cola", .stock = 5, .priceMinor = 250});
    const QString tea = addProduct({.name = "Tea", .stock = 5, .priceMinor = 200});
    // 2 × 2.5 + 1 × 2 = 7, which is the payment passed.
    SaleCompletionRequest r = request({{cola, "Cola", 2.5, 2}, {tea, "Tea", 2, 1}}, 7);
    r.userId = addStaff("Dana", true);
    const CompletedSale done = await(service->completeSale(r));

    // Has to be an ASSERT, because the optional is dereferenced two lines further on.
    ASSERT_TRUE(done.stored.has_value());
    EXPECT_FALSE(done.readBackError);
    const StoredSale& stored = *done.stored;
    EXPECT_EQ(stored.sale.id, done.saleId);
    EXPECT_EQ(stored.sale.saleNumber, sale(done.saleId).saleNumber());
    EXPECT_EQ(stored.sale.finalAmount, 7.0);
    ASSERT_EQ(stored.items.size(), 2u);
    EXPECT_EQ(stored.items[0].itemStatus, KitchenItemStatus::completed);
    EXPECT_EQ(stored.productNames, (QMap<QString, QString>{{cola, "Cola"}, {tea, "Tea"}}));
    ASSERT_EQ(stored.splits.size(), 1u);
    EXPECT_EQ(stored.splits[0].methodName, "Cash");
    EXPECT_EQ(stored.cashier, std::optional<QString>("Dana"));
    EXPECT_EQ(stockOf(cola), 3);
}

TEST_F(SaleCompletionServiceTest, ARefusedSaleWritesNothingAndCarriesTheEnginesError) {
    const QString cola = addProduct({.name = "Cola", .stock = 1});
    // Taken after the product is added, so that the setup does not count as a write of the sale.
    const auto before = writtenRows();
    const QString failure = failureOf(service->completeSale(request({{cola, "Cola", 2.5, 2}}, 5)));
    EXPECT_TRUE(failure.contains("Cola")) << failure.toStdString();
    EXPECT_EQ(writtenRows(), before);
}

// Reading the sale back comes after the sale's transaction: its failure must leave the
// sale in the books and say so, never undo it or fail the completion.
TEST_F(SaleCompletionServiceTest, AFailedReadBackLeavesTheSaleStored) {
    const QString cola = addProduct({.name = "Cola", .stock = 5});
    // Items that the row reader cannot read: an integer column holding text.
    exec(
        "CREATE TRIGGER unreadable AFTER INSERT ON sale_items BEGIN "
        "UPDATE sale_items SET quantity = 'many' WHERE id = NEW.id; END");
    // The trigger runs within the sale's own inserts, so the write still succeeds; only the later
    // read meets the text in the quantity column.
    const CompletedSale done = await(service->completeSale(request({{cola, "Cola", 2.5, 1}}, 2.5)));
    EXPECT_FALSE(done.saleId.isEmpty());
    EXPECT_FALSE(done.stored.has_value());
    ASSERT_TRUE(done.readBackError);
    // The sale row and the stock of 5 − 1 = 4 show that the write held although its read-back
    // failed.
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(stockOf(cola), 4);
}

TEST_F(SaleCompletionServiceTest, TheLoaderNamesWhatStillExistsAndOnlyItsOwnBusinessesSales) {
    const QString cola = addProduct({.name = "Cola", .stock = 5});
    const QString gone = addProduct({.name = "Scone", .stock = 5});
    // 1 × 2.5 + 1 × 1.5 + 2 × 2.5 = 9. The two cola lines merge, which is why three lines give two
    // items below.
    const QString saleId =
        sell({{cola, 1, 2.5}, {gone, 1, 1.5}, {cola, 2, 2.5}}, 9, addStaff("Former", false));
    // The sold item outlives its product: the loader still returns two items, but has a name only
    // for cola.
    exec("DELETE FROM products WHERE id = ?", {gone});
    StoredSaleLoaderImpl loader(*db);

    const auto stored = await(loader.loadStoredSale(business, saleId));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->items.size(), 2u);
    EXPECT_EQ(stored->productNames, (QMap<QString, QString>{{cola, "Cola"}}));
    EXPECT_EQ(stored->cashier, std::nullopt) << "an inactive account names no cashier";
    // The sale exists but belongs to the first business, so asking for it under another gives an
    // empty result, just as an unknown id does, and not an error.
    EXPECT_FALSE(await(loader.loadStoredSale(addBusiness({.name = "Other"}), saleId)));
    EXPECT_FALSE(await(loader.loadStoredSale(business, "missing")));
}

}  // namespace
