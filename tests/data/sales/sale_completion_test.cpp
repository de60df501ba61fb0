/*
 * Completes sales through the fixture's dao and reads the sale, its items, payment splits, stock
 * and stock journal back to see that they agree. The rule behind most tests is that these rows are
 * written together or not at all, so the refusal tests compare writtenRows from before and after
 * the call. Lines are merged by product before totals are worked out, and the payments must then
 * add up to the final amount. Drafts carry amounts as doubles while the tables hold whole minor
 * units, which is why the edge cases look at rounding and at the 64-bit limit.
 */
#include <cmath>
#include <limits>

#include "core/errors/insufficient_stock_exception.h"
#include "core/errors/sqlite_exception.h"
#include "sales_fixture.h"

namespace {

class SaleCompletion : public SalesFixture {};

TEST_F(SaleCompletion, CashSaleWritesSaleItemsSplitStockAndJournalTogether) {
    const QString cola = addProduct({.name = "Cola", .stock = 10});
    const QString repair = addProduct({.name = "Repair", .stock = 0, .isService = true});
    const QString bag = addProduct({.name = "Bag", .stock = 0, .tracksStock = false});

    // The payment has to match the merged cart. Cola becomes 3 × 2.50 = 7.50, and with 5.00 and
    // 0.10 the total is 12.60, less the 0.50 discount 12.10. Repair and bag have a stock of 0 and
    // still pass with enforcement on, because neither is counted.
    const QString id = await(dao->completeSale(
        {.businessId = business,
         .lines = {{cola, 1, 2.00}, {repair, 1, 5.00}, {cola, 2, 2.50}, {bag, 1, 0.10}},
         .payments = {{"  Cash ", 12.10}},
         .itemStatus = KitchenItemStatus::completed,
         .enforceStock = true,
         .discountAmount = 0.50,
         .userId = QString("staff-1")}));

    const Sale s = sale(id);
    // The test adds no device, so the first sale is numbered under T1 and starts at sequence 1.
    EXPECT_EQ(s.saleNumber(), "TM-T1-00001");
    EXPECT_EQ(s.deviceCode(), "T1");
    EXPECT_EQ(s.deviceSequence(), 1);
    EXPECT_DOUBLE_EQ(s.totalAmount(), 12.60);
    EXPECT_DOUBLE_EQ(s.discountAmount(), 0.50);
    EXPECT_DOUBLE_EQ(s.finalAmount(), 12.10);
    // The draft said "  Cash " with spaces; the trimmed name is stored on the sale and on its
    // split alike.
    EXPECT_EQ(s.paymentMethod(), "Cash");
    EXPECT_EQ(s.paymentStatus(), "paid");
    EXPECT_EQ(s.orderStatus(), "closed");
    EXPECT_DOUBLE_EQ(s.paidAmount(), s.finalAmount());
    EXPECT_DOUBLE_EQ(s.balanceAmount(), 0);
    EXPECT_EQ(s.userId(), QString("staff-1"));
    EXPECT_EQ(s.createdAt(), clock->now());
    EXPECT_EQ(s.syncStatus(), "pending");

    // Two lines of one product: one item, summed, at the later price, in the first place.
    const auto lines = items(id);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].productId(), cola);
    EXPECT_EQ(lines[0].quantity(), 3);
    EXPECT_DOUBLE_EQ(lines[0].price(), 2.50);
    EXPECT_DOUBLE_EQ(lines[0].total(), 7.50);
    EXPECT_EQ(lines[0].itemStatus(), "completed");
    EXPECT_EQ(lines[1].productId(), repair);
    EXPECT_EQ(lines[2].productId(), bag);

    const auto paid = splits(id);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].methodName(), "Cash");
    EXPECT_DOUBLE_EQ(paid[0].amount(), 12.10);

    EXPECT_EQ(stockOf(cola), 7);
    // The product, the journal entry and the sale carry the same time, so a stock change can be
    // matched to its sale.
    EXPECT_EQ(product(cola).updatedAt(), s.createdAt());
    const auto journal = adjustments(cola);
    // The merged product gets one journal entry of −3, not one for each cart line.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].quantityDelta(), -3);
    EXPECT_EQ(journal[0].reasonCode(), "pos_sale");
    EXPECT_EQ(journal[0].note(), QString("Sale #TM-T1-00001"));
    EXPECT_EQ(journal[0].userId(), QString("staff-1"));
    EXPECT_EQ(journal[0].createdAt(), s.createdAt());
    // Services and untracked products are sold without touching stock or the journal.
    EXPECT_EQ(stockOf(repair), 0);
    EXPECT_EQ(stockOf(bag), 0);
    EXPECT_TRUE(adjustments(repair).empty());
    EXPECT_TRUE(adjustments(bag).empty());

    const QString second = sell({{bag, 1, 1.00}}, 1.00);
    // The sequence continues from the sale above, although this one came through a helper and has
    // another cart.
    EXPECT_EQ(sale(second).saleNumber(), "TM-T1-00002");
    // The device that numbered the sale is remembered in the preferences, under a key of its own
    // for each business.
    EXPECT_EQ(preferences->getString(numberingDevicePreferenceKey(business)), s.deviceId());
}

// One sale and the state it must be stored in. The first four values after the label go into the
// draft, the rest are expected back; saleType and orderStatus serve as both. storedSplits can be
// shorter than payments, since the part left on credit is not stored as a split.
struct SaleStateCase {
    const char* label;
    QString saleType;
    QString orderStatus;
    std::vector<PaymentSplitDraft> payments;
    double paidAmount;
    QString paymentMethod;
    std::vector<std::pair<QString, double>> storedSplits;
    double paid;
    double balance;
    QString paymentStatus;
};

TEST_F(SaleCompletion, EachKindOfSaleIsBornInItsState) {
    // In a credit sale a payment named credit, trimmed and in either case shown, is the part still
    // owed: 5 cash and 15 credit store one split, 5 paid and a balance of 15. In a cash sale the
    // same name is an ordinary method and is stored. A paid amount of 25 on a sale of 20 is cut to
    // 20, and a cash sale counts as fully paid although its paidAmount is 0. An open order takes
    // no payments and owes the full 20.
    const std::vector<SaleStateCase> cases = {
        {"cash in one method",
         "cash",
         "closed",
         {{"Card", 20}},
         0,
         "Card",
         {{"Card", 20}},
         20,
         0,
         "paid"},
        {"cash split",
         "cash",
         "closed",
         {{"Cash", 5}, {"Card", 15}},
         0,
         "Cash 5.00 · Card 15.00",
         {{"Cash", 5}, {"Card", 15}},
         20,
         0,
         "paid"},
        {"credit part paid",
         "credit",
         "closed",
         {{"Cash", 5}, {"Credit", 15}},
         5,
         "Cash 5.00 · Credit 15.00",
         {{"Cash", 5}},
         5,
         15,
         "partial"},
        {"credit nothing paid",
         "credit",
         "closed",
         {{" credit ", 20}},
         0,
         "credit",
         {},
         0,
         20,
         "unpaid"},
        {"credit paid above the total",
         "credit",
         "closed",
         {{"Cash", 20}},
         25,
         "Cash",
         {{"Cash", 20}},
         20,
         0,
         "paid"},
        {"cash with a payment named credit",
         "cash",
         "closed",
         {{"Credit", 20}},
         0,
         "Credit",
         {{"Credit", 20}},
         20,
         0,
         "paid"},
        {"open order", "cash", "open", {}, 0, "Pending", {}, 0, 20, "unpaid"},
    };
    const QString item = addProduct({.stock = 100});
    for (const SaleStateCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case sells 8 × 2.50 = 20, the figure that the payments and the expected balances
        // are built on.
        const QString id = await(dao->completeSale({.businessId = business,
                                                    .lines = {{item, 8, 2.50}},
                                                    .payments = c.payments,
                                                    .itemStatus = KitchenItemStatus::completed,
                                                    .orderStatus = c.orderStatus,
                                                    .paidAmount = c.paidAmount,
                                                    .saleType = c.saleType}));
        const Sale s = sale(id);
        EXPECT_EQ(s.paymentMethod(), c.paymentMethod);
        EXPECT_DOUBLE_EQ(s.paidAmount(), c.paid);
        EXPECT_DOUBLE_EQ(s.balanceAmount(), c.balance);
        EXPECT_EQ(s.paymentStatus(), c.paymentStatus);
        EXPECT_EQ(s.orderStatus(), c.orderStatus);
        EXPECT_EQ(s.saleType(), c.saleType);
        std::vector<std::pair<QString, double>> stored;
        for (const SalePaymentSplit& split : splits(id))
            stored.emplace_back(split.methodName(), split.amount());
        // Both sides are sorted, so the comparison does not depend on the order in which the
        // splits are read back; the cases list Cash before Card, which sorting turns round.
        std::sort(stored.begin(), stored.end());
        auto expected = c.storedSplits;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(SaleCompletion, AmountsAndStockAtTheirEdges) {
    // Each payment is rounded to cents on its own before the sum is compared.
    const QString a = addProduct({.stock = 2});
    // 3.333 becomes 3.33 and 6.667 becomes 6.67, which together give exactly 10.00.
    const QString id = await(dao->completeSale({.businessId = business,
                                                .lines = {{a, 2, 5.00}},
                                                .payments = {{"Cash", 3.333}, {"Card", 6.667}},
                                                .itemStatus = KitchenItemStatus::completed,
                                                .enforceStock = true}));
    EXPECT_DOUBLE_EQ(sale(id).finalAmount(), 10.00);
    EXPECT_EQ(stockOf(a), 0) << "a stock equal to the quantity sells out";

    // Without blocking, stock may go below zero.
    const QString b = addProduct({.stock = 1});
    const QString id2 = sell({{b, 3, 1.00}}, 3.00);
    // 1 − 3 = −2. The journal entry below records the full −3, not just the one unit that was
    // there, so the journal still explains the stock.
    EXPECT_EQ(stockOf(b), -2);
    ASSERT_EQ(adjustments(b).size(), 1u);
    EXPECT_EQ(adjustments(b)[0].quantityDelta(), -3);
    EXPECT_EQ(adjustments(b)[0].note(), "Sale #" + sale(id2).saleNumber());

    // Discount, service charge and tax are stored as given; the final amount follows.
    const QString id3 = await(dao->completeSale({.businessId = business,
                                                 .lines = {{b, 1, 10.00}},
                                                 .payments = {{"Cash", 10.65}},
                                                 .itemStatus = KitchenItemStatus::completed,
                                                 .discountAmount = 1.00,
                                                 .serviceChargeAmount = 0.50,
                                                 .taxAmount = 1.15}));
    const Sale s = sale(id3);
    EXPECT_DOUBLE_EQ(s.totalAmount(), 10.00);
    EXPECT_DOUBLE_EQ(s.serviceChargeAmount(), 0.50);
    EXPECT_DOUBLE_EQ(s.taxAmount(), 1.15);
    // 10.00 − 1.00 + 0.50 + 1.15 = 10.65, the sum the payment had to equal for the sale to be
    // accepted.
    EXPECT_DOUBLE_EQ(s.finalAmount(), 10.65);
}

// A draft that must be refused, with the exact text that failureOf has to return for it. The whole
// text is compared, so a change of wording in the engine shows up here.
struct FailureCase {
    const char* label;
    std::vector<SaleLineDraft> lines;  // "A" short stock (1), "B" plenty, "X" other business
    std::vector<PaymentSplitDraft> payments;
    bool enforceStock;
    QString message;
};

TEST_F(SaleCompletion, AFailureWritesNothingAndSaysWhy) {
    const QString a = addProduct({.name = "Cola", .stock = 1});
    const QString b = addProduct({.name = "Chips", .stock = 50});
    // Belongs to a second business, so the id is real but must be refused like a missing one.
    const QString x = addProduct({.name = "Foreign", .stock = 50}, addBusiness());
    // Comparisons such as "less than or equal to zero" are false for NaN, so a check written that
    // way would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several cases pin the order of the checks. Lines are taken in turn, so the first bad line
    // decides the message whether its fault is the product or the quantity. Stock comes next: the
    // cart of 2.00 paid with 99 is refused for its stock, not its payment. Payments come last. The
    // lines of 3 and −1 would merge to 2 and match the payment of 2, so only a check of each line
    // by itself finds the negative one.
    const std::vector<FailureCase> cases = {
        {"empty cart", {}, {{"Cash", 1}}, false, "Invalid argument(s): Cart is empty"},
        {"zero quantity",
         {{b, 0, 1}},
         {{"Cash", 1}},
         false,
         "Invalid argument(s): Item quantity must be greater than zero"},
        {"a negative line inside a positive sum",
         {{b, 3, 1}, {b, -1, 1}},
         {{"Cash", 2}},
         false,
         "Invalid argument(s): Item quantity must be greater than zero"},
        {"an earlier line's product is refused before a later line's quantity",
         {{"no-such-id", 1, 1}, {b, 0, 1}},
         {{"Cash", 1}},
         false,
         "Bad state: Invalid product no-such-id"},
        {"an earlier line's quantity is refused before a later line's product",
         {{b, -2, 1}, {"no-such-id", 1, 1}},
         {{"Cash", 1}},
         false,
         "Invalid argument(s): Item quantity must be greater than zero"},
        {"missing product",
         {{"no-such-id", 1, 1}},
         {{"Cash", 1}},
         false,
         "Bad state: Invalid product no-such-id"},
        {"product of another business",
         {{x, 1, 1}},
         {{"Cash", 1}},
         false,
         "Bad state: Invalid product " + x},
        {"stock is tested before payments",
         {{b, 1, 1}, {a, 2, 1}},
         {{"Cash", 99}},
         true,
         "Insufficient stock for \"Cola\": available 1, requested 2"},
        {"no payment",
         {{b, 1, 1}},
         {},
         false,
         "Invalid argument(s): At least one payment split is required"},
        {"blank method",
         {{b, 1, 1}},
         {{"  ", 1}},
         false,
         "Invalid argument(s): Payment method name required"},
        {"zero amount",
         {{b, 1, 1}},
         {{"Cash", 1}, {"Card", 0}},
         false,
         "Invalid argument(s): Payment amounts must be greater than zero"},
        {"not a number",
         {{b, 1, 1}},
         {{"Cash", nan}},
         false,
         "Invalid argument(s): Payment amounts must be greater than zero"},
        {"sum short by a cent",
         {{b, 1, 10}},
         {{"Cash", 5.00}, {"Card", 4.99}},
         false,
         "Invalid argument(s): Payment total (9.99) must equal sale total (10.00)"},
    };
    // One snapshot serves the whole loop: as long as no case writes, the state before the first is
    // also the state after each.
    const auto before = writtenRows();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(failureOf(dao->completeSale({.businessId = business,
                                               .lines = c.lines,
                                               .payments = c.payments,
                                               .itemStatus = KitchenItemStatus::completed,
                                               .enforceStock = c.enforceStock})),
                  c.message);
        EXPECT_EQ(writtenRows(), before);
        EXPECT_EQ(stockOf(a), 1);
        EXPECT_EQ(stockOf(b), 50);
    }
}

// Quantities near the 64-bit limit must never wrap: a wrapped merge once passed the stock
// check as a negative sum and left a product with nearly -2^63 in stock.
TEST_F(SaleCompletion, QuantitiesAndStockOutOfRangeAreRefusedWithTheQuantityError) {
    // The largest value a signed 64-bit quantity or stock can hold; one more would overflow.
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    const QString plenty = addProduct({.name = "Chips", .stock = max});
    const QString bottom = addProduct({.name = "Owed", .stock = min});
    const QString untracked = addProduct({.name = "Bags", .stock = 0, .tracksStock = false});
    const QString quantityError = "Invalid argument(s): Item quantity must be greater than zero";
    // Each case crosses the limit at a different step. Merging max − 1 and 2 gives max + 1. Taking
    // 1 from a stock of min goes below the range. A quantity of max / 10 at 1.00 is 100 minor
    // units each, ten times the limit. At max / 150 each item comes to about two thirds of the
    // limit and fits, but the two together make four thirds, so only the subtotal fails.
    const struct {
        const char* label;
        std::vector<SaleLineDraft> lines;
        bool enforceStock;
    } cases[] = {
        {"merged quantity past the limit", {{plenty, max, 0.01}, {plenty, 10, 0.01}}, true},
        {"merged quantity past the limit, stock not checked",
         {{plenty, max - 1, 0.01}, {plenty, 2, 0.01}},
         false},
        {"stock of INT64_MIN sold further", {{bottom, 1, 1.00}}, false},
        {"item total past the limit in minor units", {{plenty, max / 10, 1.00}}, true},
        {"subtotal past the limit",
         {{plenty, max / 150, 1.00}, {untracked, max / 150, 1.00}},
         false},
    };
    const auto before = writtenRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A payment of 1.00 matches only the sale of one unit at 1.00. In the other cases it is
        // far from the cart's value, so the quantity error has to be raised before payments are
        // compared.
        EXPECT_EQ(failureOf(dao->completeSale({.businessId = business,
                                               .lines = c.lines,
                                               .payments = {{"Cash", 1.00}},
                                               .itemStatus = KitchenItemStatus::completed,
                                               .enforceStock = c.enforceStock})),
                  quantityError);
        EXPECT_EQ(writtenRows(), before);
        EXPECT_EQ(stockOf(plenty), max);
        EXPECT_EQ(stockOf(bottom), min);
    }

    // Returning stock to a product already at the top is refused as well.
    const QString sold = addProduct({.name = "Cola", .stock = 10});
    const QString id = sell({{sold, 5, 1.00}}, 5.00);
    // The sale is made at an ordinary stock and the figure raised afterwards. Giving 5 back to max
    // − 2 would need max + 3, which does not fit.
    exec("UPDATE products SET stock_qty = ? WHERE id = ?", {max - 2, sold});
    EXPECT_EQ(failureOf(dao->refundSale(business, id, std::nullopt)), quantityError);
    EXPECT_EQ(stockOf(sold), max - 2);
    // A refund that cannot return its stock must not mark the sale as refunded either.
    EXPECT_FALSE(sale(id).refundedAt().has_value());
}

TEST_F(SaleCompletion, ItemTotalsAreExactInMinorUnits) {
    const QString p = addProduct({.stock = 0, .priceMinor = 7, .tracksStock = false});
    const int64_t quantity = 1000000000000000;  // 10^15 × 0.07 = 7 × 10^13 exactly
    // The sale is paid with the exact total, so a total worked out in floating point and off by a
    // minor unit would already be refused here.
    const QString id = sell({{p, quantity, 0.07}}, 70000000000000.0);
    // Reads the columns as raw integers. At 7 × 10^13 EXPECT_DOUBLE_EQ accepts a difference of
    // about 0.03, which would hide an error of a few minor units.
    const auto stored = run([id](DbSession& s) {
        return std::pair(s.selectInt("SELECT total FROM sale_items WHERE sale_id = ?", {id}),
                         s.selectInt("SELECT total_amount FROM sales WHERE id = ?", {id}));
    });
    EXPECT_EQ(stored.first, 7000000000000000);
    EXPECT_EQ(stored.second, 7000000000000000);
}

TEST_F(SaleCompletion, ShortStockArrivesAsItsOwnTypeWithItsFigures) {
    const QString a = addProduct({.name = "Cola", .stock = 1});
    // Caught by hand because failureOf hands back only the text, while this test needs the figures
    // in the exception. Another exception type is not caught here and fails the test too.
    try {
        await(dao->completeSale({.businessId = business,
                                 .lines = {{a, 3, 1}},
                                 .payments = {{"Cash", 3}},
                                 .itemStatus = KitchenItemStatus::completed,
                                 .enforceStock = true}));
        FAIL() << "the sale went through";
    } catch (const InsufficientStockException& e) {
        EXPECT_EQ(e.productName(), "Cola");
        EXPECT_EQ(e.available(), 1);
        EXPECT_EQ(e.requested(), 3);
    }
}

TEST_F(SaleCompletion, ADatabaseRefusalRollsBackTheWholeSale) {
    const QString a = addProduct({.stock = 5});
    // Another device's sale already holds the number this one will take.
    const QString other = addDevice("T9", 1700000000);
    exec(
        "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
        "created_at, device_id, device_code, device_sequence, sale_number) "
        "VALUES ('taken', ?, 100, 100, 'Cash', 1700000000, ?, 'T9', 1, 'TM-T1-00001')",
        {business, other});
    // T1 is the older of the two devices, so it numbers the next sale. It has no sales of its own,
    // takes sequence 1 and arrives at TM-T1-00001, the number already stored for T9, so the
    // database refuses the insert.
    const QString t1 = addDevice("T1", 1600000000);
    const auto before = writtenRows();
    // The type matters: this refusal comes from the database and not from the engine's own checks,
    // which accept the cart.
    EXPECT_THROW(sell({{a, 2, 1.00}}, 2.00), SqliteException);
    EXPECT_EQ(writtenRows(), before);
    EXPECT_EQ(stockOf(a), 5);
    // The preference is not undone with the sale: it names T1 although nothing was stored.
    EXPECT_EQ(preferences->getString(numberingDevicePreferenceKey(business)), t1);
}

}  // namespace

// Uses the access object that the database returns instead of the fixture's dao. The sale it makes
// can be read in the usual way, with 2 × 1.5 = 3 as its amount.
TEST_F(SaleCompletion, TheDatabaseHandsOutTheSaleEngineLikeItsOtherAccessObjects) {
    const QString item = addProduct({.stock = 5});
    const QString id = await(db->saleDao().completeSale({.businessId = business,
                                                         .lines = {{item, 2, 1.5}},
                                                         .payments = {{"Cash", 3}},
                                                         .itemStatus = KitchenItemStatus::completed,
                                                         .enforceStock = true}));
    EXPECT_DOUBLE_EQ(sale(id).finalAmount(), 3);
}
