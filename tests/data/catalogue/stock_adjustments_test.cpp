/*
 * Checks that a stock adjustment moves a product's stock and writes a journal row together, or
 * does neither when it is refused. Products are inserted by SQL with chosen stock and flags,
 * adjustments go through the repository, and stock and journal are then read back from the tables.
 * The live journals, their limits, the reason codes and jobs of several lines are covered as well.
 */
#include <gtest/gtest.h>

#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "support/backoffice_fixture.h"

namespace {

struct StockFixture : TestDb {
    // Made from the base's db, which exists by then because a base is constructed before the
    // members.
    StockAdjustmentRepositoryImpl repo{db};

    // A product of b1 with the given stock and flags.
    void product(const QString& id, int64_t stock, bool tracks = true, bool service = false,
                 bool available = true) {
        // Stored as synced and with times of 1, so the pending mark and the new time written by an
        // adjustment can be seen.
        exec(
            "INSERT INTO products (id, business_id, name, price, stock_qty, tracks_stock, "
            "is_service, is_available, created_at, updated_at, sync_status) "
            "VALUES (?, 'b1', 'P', 100, ?, ?, ?, ?, 1, 1, 'synced')",
            {id, stock, int64_t(tracks), int64_t(service), int64_t(available)});
    }
    // Gives the failure's text, or an empty text when the adjustment went through, so a single
    // comparison covers both.
    QString apply(const QString& id, int64_t delta, const QString& business = "b1") {
        return failureOf(repo.apply(business, std::nullopt, id, delta, "purchase"));
    }
    int64_t stock(const QString& id) {
        return count("SELECT stock_qty FROM products WHERE id = ?", {id});
    }
    int64_t journal() { return count("SELECT COUNT(*) FROM stock_adjustments"); }
};

}  // namespace

TEST(StockAdjustments, ChecksRunInOrderAndAFailureStoresNothing) {
    StockFixture f;
    f.product("tracked", 3);
    f.product("untracked", 3, false);
    f.product("service", 3, true, true);
    // Some cases break two rules at once to fix the order of the checks: a zero quantity under the
    // wrong business reports the missing product, and zero on an untracked product reports the
    // tracking. Then come zero itself and the stock on hand. The service is refused although its
    // tracks_stock is set.
    const struct {
        const char* product;
        int64_t delta;
        const char* business;
        const char* error;
    } cases[] = {
        {"missing", 1, "b1", "Bad state: Product not found"},
        {"tracked", 0, "b2", "Bad state: Product not found"},
        {"untracked", 0, "b1", "Bad state: Stock is not tracked for this item"},
        {"service", 1, "b1", "Bad state: Stock is not tracked for this item"},
        {"tracked", 0, "b1", "Invalid argument(s): Quantity must not be zero"},
        {"tracked", -4, "b1", "Invalid argument(s): Insufficient stock: have 3, cannot remove 4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.apply(c.product, c.delta, c.business), c.error) << c.product << c.delta;
    }
    // No refused call may leave a trace; a journal row without its stock change would make the two
    // disagree.
    EXPECT_EQ(f.journal(), 0);
    EXPECT_EQ(f.stock("tracked"), 3);
}

TEST(StockAdjustments, JournalsTheChangeAndMovesTheStock) {
    StockFixture f;
    f.product("p", 3, true, false, /*available=*/false);
    // Removing 3 of 3 is the limit that is still allowed and leaves 0. One more is refused at the
    // end of the test.
    ASSERT_EQ(failureOf(f.repo.apply("b1", QStringLiteral("count"), "p", -3, "damaged",
                                     QStringLiteral("u1"))),
              "")
        << "removing exactly the stock on hand; unavailable products still adjust";
    EXPECT_EQ(f.stock("p"), 0);
    EXPECT_EQ(f.text("SELECT sync_status FROM products"), "pending");
    EXPECT_EQ(f.text("SELECT reason_code || '/' || quantity_delta || '/' || note || '/' || "
                     "user_id || '/' || sync_status FROM stock_adjustments"),
              "damaged/-3/count/u1/pending");
    // The join finds the row only if the journal's time equals the product's, so both must be
    // written with the same reading of the clock.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM stock_adjustments a JOIN products p ON "
                      "p.id = a.product_id WHERE a.created_at = p.updated_at"),
              1)
        << "one time for both";
    EXPECT_EQ(f.apply("p", -1), "Invalid argument(s): Insufficient stock: have 0, cannot remove 1");
}

TEST(StockAdjustments, AnAdditionIsAcceptedWhileTheStockIsNegative) {
    StockFixture f;
    // From -5, adding 2 gives -3, which is accepted though still negative, since the stock check
    // applies to removals. Taking 1 from -3 is refused, so the journal holds one row.
    f.product("p", -5);
    EXPECT_EQ(f.apply("p", 2), "") << "a delivery must be recordable after overselling";
    EXPECT_EQ(f.stock("p"), -3);
    EXPECT_EQ(f.apply("p", -1),
              "Invalid argument(s): Insufficient stock: have -3, cannot remove 1");
    EXPECT_EQ(f.journal(), 1);
}

TEST(StockAdjustments, JournalsAreNewestFirstAndLimited) {
    StockFixture f;
    f.product("p", 0);
    f.product("q", 0);
    // 205 rows of p and 300 of q, one second apart, written directly for speed.
    ASSERT_EQ(
        failureOf(f.db->run([](DbSession& s) {
            // One transaction for all 505 rows spares a commit for each.
            s.transaction([&] {
                // Rows 0 to 204 belong to p and 205 to 504 to q, each a second later than the one
                // before. The newest of the business is thus 504 and the newest of p is 204.
                for (int i = 0; i < 505; ++i) {
                    s.execute(
                        "INSERT INTO stock_adjustments (id, business_id, product_id, "
                        "quantity_delta, reason_code, created_at) "
                        "VALUES (?, 'b1', ?, 1, 'purchase', ?)",
                        {QString::number(i), QString(i < 205 ? "p" : "q"), int64_t(1000 + i)});
                }
            });
        })),
        "");
    Recorder<std::vector<StockAdjustmentEntity>> business, product;
    business.follow(f.repo.watchForBusiness("b1"));
    product.follow(f.repo.watchForProduct("b1", "p"));
    settle(*f.db);
    // The business journal stops at 200 of its 505 rows. p's 205 rows all appear, which a limit of
    // 200 there would prevent.
    ASSERT_EQ(business.last().size(), 200u);
    // Ids are texts, and as text "99" would come before "504" in descending order, so a 504 in
    // front shows that time decides.
    EXPECT_EQ(business.last().front().id, "504");
    ASSERT_EQ(product.last().size(), 205u) << "the product journal keeps up to 500";
    EXPECT_EQ(product.last().front().id, "204");
    EXPECT_EQ(product.last().back().id, "0");

    await(f.repo.apply("b1", std::nullopt, "p", 1, "purchase"));
    settle(*f.db);
    EXPECT_EQ(product.last().size(), 206u) << "live";
}

TEST(StockAdjustmentReasons, CodesAndLabels) {
    EXPECT_EQ(StockAdjustmentReasons::stockInCodes(),
              QStringList({"purchase", "customer_return", "sale_refund", "received_other",
                           "initial_stock", "correction_add"}));
    EXPECT_EQ(StockAdjustmentReasons::stockOutCodes(),
              QStringList({"pos_sale", "expired", "damaged", "theft", "sold_offline", "disposed",
                           "correction_remove"}));
    // The order is part of the check: the codes for stock coming in, then those for stock going
    // out.
    EXPECT_EQ(StockAdjustmentReasons::allCodes(),
              StockAdjustmentReasons::stockInCodes() + StockAdjustmentReasons::stockOutCodes());
    EXPECT_EQ(StockAdjustmentReasons::label("pos_sale"), "POS sale");
    EXPECT_EQ(StockAdjustmentReasons::label("initial_stock"), "Opening stock (new product)");
    EXPECT_EQ(StockAdjustmentReasons::label("disposed"), "Disposed / deleted stock");
    // An unknown code is its own label, so a journal row with such a code still has something to
    // show.
    EXPECT_EQ(StockAdjustmentReasons::label("made_up"), "made_up");
}

TEST(StockAdjustments, SeveralProductsInOneJobKeepTheLinesBeforeARefusal) {
    StockFixture f;
    f.product("a", 3);
    f.product("b", 1);
    f.product("c", 5);
    // Both lines succeed, giving a 3 + 2 = 5 and c 5 + 1 = 6; failure stays empty.
    const StockAdjustmentsApplied all = await(f.repo.applyAll(
        "b1", QStringLiteral("delivery"), {{"a", 2}, {"c", 1}}, "purchase", QStringLiteral("u1")));
    EXPECT_EQ(all.count, 2);
    EXPECT_FALSE(all.failure);
    EXPECT_EQ(f.stock("a"), 5);
    EXPECT_EQ(f.stock("c"), 6);

    // The lines run in the order given and stop at the first refusal: a goes from 5 to 4, b has 1
    // and cannot give 2, and c is not tried. count tells the caller how many lines were written.
    const StockAdjustmentsApplied part = await(
        f.repo.applyAll("b1", std::nullopt, {{"a", -1}, {"b", -2}, {"c", -1}}, "damaged", {}));
    EXPECT_EQ(part.count, 1);
    // The failure is held as an exception, so it is wrapped in a failed future to let failureOf
    // read its text.
    EXPECT_EQ(failureOf(QtFuture::makeExceptionalFuture<int>(part.failure)),
              "Invalid argument(s): Insufficient stock: have 1, cannot remove 2");
    EXPECT_EQ(f.stock("a"), 4) << "written before the refusal: stays";
    EXPECT_EQ(f.stock("b"), 1);
    EXPECT_EQ(f.stock("c"), 6) << "after the refusal: not written";
    // Two rows from the first job and one from the second.
    EXPECT_EQ(f.journal(), 3);
    // The note and user must be on each row of the delivery, not just the first; the second job
    // carried neither.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM stock_adjustments WHERE note = 'delivery' AND "
                      "user_id = 'u1'"),
              2);
}
