/*
 * Covers the cart in two layers. The CartTotals tests build a CartState directly and check the
 * arithmetic, which runs in whole cents from subtotal through discount, service charge and tax to
 * the final total. The PosCart tests change the cart through its notifier and read the published
 * state back from the provider container. They cover stock limits, line order, the cashier's
 * discount and the end of the cart's life, and they need a live subscription, because an unwatched
 * cart is discarded.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>

#include "core/state/notifier_provider.h"
#include "core/utils/money_minor_units.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "support/print_qstring.h"

namespace {

// By default the discount is off and both rates are zero, so the final total equals the subtotal
// unless a test asks for more. The service rate comes before the tax rate.
BusinessEntity business(bool discountEnabled = false, DiscountMode mode = DiscountMode::seller,
                        double value = 0, double service = 0, double tax = 0) {
    BusinessEntity b;
    b.id = QStringLiteral("b1");
    b.discountEnabled = discountEnabled;
    b.discountMode = mode;
    b.discountValue = value;
    b.serviceChargePercent = service;
    b.taxPercent = tax;
    return b;
}

// The three flags are easy to mix up in the calls below: they are tracks, service and available,
// in that order. A product is in stock, tracked and on sale unless told otherwise.
ProductEntity product(QString id, double price, int64_t stock = 10, bool tracks = true,
                      bool service = false, bool available = true) {
    ProductEntity p;
    p.id = id;
    p.name = QStringLiteral("Product ") + id;
    p.price = price;
    p.stockQty = stock;
    p.tracksStock = tracks;
    p.isService = service;
    p.isAvailable = available;
    return p;
}

CartState cartOf(std::vector<CartLine> lines, double discount = 0) {
    return CartState(std::move(lines), discount);
}

class PosCartTest : public ::testing::Test {
protected:
    PosCart& cart() { return notifierOf(container, posCartProvider); }
    CartState state() { return container.read(posCartProvider); }
    ProviderContainer container;
    // Holds the cart alive between calls; without it, items added by one call could be gone at the
    // next read. It is declared after the container, so it is created from a finished container
    // and destroyed before it.
    ProviderSubscription keepAlive =
        container.listen(posCartProvider, [](const CartState*, const CartState&) {});
};

}  // namespace

TEST(CartTotals, WorkedExampleRoundsOnlyAtTheTwoPlaces) {
    // In cents: 2 x 499 + 1000 = 1998. The 10% discount is 199.8, rounded to 200, which leaves
    // 1798. The 10% service charge is 179.8, rounded to 180. Tax is taken on net plus service, so
    // 7.5% of 1978 is 148.35, rounded to 148. The total is 1798 + 180 + 148 = 2126.
    const CartState cart = cartOf({{"a", "A", 4.99, 2}, {"b", "B", 10.00, 1}});
    const BusinessEntity b = business(true, DiscountMode::percent, 10, 10, 7.5);
    EXPECT_EQ(cart.subtotalMinor(), 1998);
    EXPECT_EQ(cart.effectiveDiscountMinor(b), 200);
    EXPECT_EQ(cart.netAfterDiscountMinor(b), 1798);
    EXPECT_EQ(cart.serviceChargeMinor(b), 180);
    EXPECT_DOUBLE_EQ(cart.computedServiceCharge(b), 1.80);
    EXPECT_EQ(cart.taxMinor(b), 148);
    EXPECT_DOUBLE_EQ(cart.computedTax(b), 1.48);
    EXPECT_EQ(cart.finalTotalMinor(b), 2126);
    EXPECT_DOUBLE_EQ(cart.finalTotal(b), 21.26);
}

TEST(CartTotals, DiscountByModeIsClampedToTheSubtotal) {
    // The cashier amount of 3.5 is present in every case that uses this cart, so a mode that
    // wrongly let it through would show up as 350 in the discount.
    const CartState ten = cartOf({{"a", "A", 10.00, 1}}, /*cashier discount*/ 3.5);
    struct Case {
        const char* name;
        BusinessEntity business;
        CartState cart;
        int64_t discount;
        int64_t total;
    };
    // The discount never exceeds the subtotal: a fixed 50 on 10.00 takes 1000 cents. That case
    // also sets service and tax to 10%, which shows that both are charged on the net amount, here
    // zero, and not on the subtotal.
    const Case cases[] = {
        {"disabled ignores every mode", business(false, DiscountMode::fixed, 5), ten, 0, 1000},
        {"disabled keeps the cashier amount out", business(false, DiscountMode::seller), ten, 0,
         1000},
        {"seller uses the cashier amount", business(true, DiscountMode::seller), ten, 350, 650},
        {"seller capped at subtotal", business(true, DiscountMode::seller),
         cartOf({{"a", "A", 2, 1}}, 9), 200, 0},
        {"fixed", business(true, DiscountMode::fixed, 2.5), ten, 250, 750},
        {"fixed above subtotal discounts exactly it",
         business(true, DiscountMode::fixed, 50, 10, 10), ten, 1000, 0},
        {"percent above 100 counts as 100", business(true, DiscountMode::percent, 150), ten, 1000,
         0},
        {"negative percent counts as 0", business(true, DiscountMode::percent, -20), ten, 0, 1000},
        {"unknown mode behaves as seller", business(true, discountModeFromStored("other")), ten,
         350, 650},
        {"empty cart with a fixed discount", business(true, DiscountMode::fixed, 5), CartState(), 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cart.effectiveDiscountMinor(c.business), c.discount);
        EXPECT_EQ(c.cart.finalTotalMinor(c.business), c.total);
    }
}

TEST(CartTotals, EmptyCartIsAllZero) {
    // The fixed discount and both rates are set on purpose: with no lines, the discount must not
    // push the total below zero.
    const BusinessEntity b = business(true, DiscountMode::fixed, 5, 10, 7.5);
    const CartState cart;
    EXPECT_EQ(cart.subtotalMinor(), 0);
    EXPECT_EQ(cart.netAfterDiscountMinor(b), 0);
    EXPECT_EQ(cart.serviceChargeMinor(b), 0);
    EXPECT_EQ(cart.taxMinor(b), 0);
    EXPECT_EQ(cart.finalTotalMinor(b), 0);
}

TEST(CartTotals, PercentagesRoundHalfAwayFromZero) {
    const BusinessEntity onePercent = business(false, DiscountMode::seller, 0, 1);
    // One percent of 50, 150 and 250 cents is 0.5, 1.5 and 2.5. These become 1, 2 and 3, while
    // rounding halves to the even number would give 0, 2 and 2.
    for (auto [cents, service] : {std::pair{50, 1}, {150, 2}, {250, 3}}) {
        const CartState cart = cartOf({{"a", "A", fromMinorUnits(cents), 1}});
        EXPECT_EQ(cart.serviceChargeMinor(onePercent), service) << cents;
    }
}

TEST_F(PosCartTest, AddingFollowsAvailabilityAndStock) {
    // The last argument says whether stock is enforced. An unavailable product is refused either
    // way, whereas a lack of stock matters only when it is true.
    EXPECT_FALSE(cart().addProduct(product("u", 1, 5, true, false, false), false));
    EXPECT_FALSE(cart().addProduct(product("u", 1, 5, true, false, false), true));
    EXPECT_FALSE(cart().addProduct(product("z", 1, 0), true));
    EXPECT_FALSE(cart().addProduct(product("n", 1, -2), true));
    const ProductEntity three = product("t", 1, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cart().addProduct(three, true)) << i;
    EXPECT_FALSE(cart().addProduct(three, true)) << "the fourth of three";
    EXPECT_TRUE(cart().addProduct(three, false)) << "stock ignored when not enforced";
    EXPECT_TRUE(cart().addProduct(product("s", 1, 0, true, true), true)) << "a service";
    EXPECT_TRUE(cart().addProduct(product("x", 1, 0, false), true)) << "not tracked";
    // Three lines remain, for "t", "s" and "x"; refused products leave none. The first holds 4,
    // three enforced additions plus the one made without enforcement.
    ASSERT_EQ(state().lines().size(), 3u);
    EXPECT_EQ(state().lines()[0].quantity, 4);
}

TEST_F(PosCartTest, LinesKeepTheirOrderAndPriceAndGoAwayAtZero) {
    cart().addProduct(product("a", 4.99), false);
    cart().addProduct(product("b", 1.00), false);
    cart().addProduct(product("a", 99.0), false);
    ASSERT_EQ(state().lines().size(), 2u);
    EXPECT_EQ(state().lines()[0].productId, "a");
    EXPECT_EQ(state().lines()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(state().lines()[0].unitPrice, 4.99) << "price of the first addition";
    // A copy taken while both lines exist. The last check compares it after the cart has been
    // emptied, so a change made in place to shared lines would be noticed.
    const CartState before = state();
    cart().decrement(QStringLiteral("missing"));
    cart().removeLine(QStringLiteral("missing"));
    EXPECT_EQ(state().lines().size(), before.lines().size());
    cart().decrement(QStringLiteral("b"));
    ASSERT_EQ(state().lines().size(), 1u);
    cart().decrement(QStringLiteral("a"));
    EXPECT_EQ(state().lines()[0].quantity, 1);
    cart().removeLine(QStringLiteral("a"));
    EXPECT_TRUE(state().isEmpty());
    EXPECT_EQ(before.lines().size(), 2u) << "a published state never changes";
}

TEST_F(PosCartTest, IncrementRespectsStockOnlyForLimitedLines) {
    // After the id come the enforce flag, the unlimited flag and the stock. The line starts at 1
    // and reaches 2, the stock of 2 blocks the next step, and the last two calls bypass the limit
    // for a final 4. An unknown id is refused even when unlimited.
    cart().addProduct(product("a", 1, 2), true);
    EXPECT_FALSE(cart().increment(QStringLiteral("missing"), true, true, 0));
    EXPECT_TRUE(cart().increment(QStringLiteral("a"), true, false, 2));
    EXPECT_FALSE(cart().increment(QStringLiteral("a"), true, false, 2));
    EXPECT_TRUE(cart().increment(QStringLiteral("a"), true, true, 0)) << "unlimited";
    EXPECT_TRUE(cart().increment(QStringLiteral("a"), false, false, 0)) << "not enforced";
    EXPECT_EQ(state().lines()[0].quantity, 4);
}

TEST_F(PosCartTest, DiscountIsClampedAndOnlyClearResetsIt) {
    // The amount is held between 0 and 1e12, and a value that is not a number becomes 0, so it
    // cannot spread into the totals.
    EXPECT_EQ(cart().setDiscount(-5).discountAmount(), 0);
    EXPECT_EQ(cart().setDiscount(2e12).discountAmount(), 1e12);
    EXPECT_EQ(cart().setDiscount(std::nan("")).discountAmount(), 0);
    cart().setDiscount(3);
    cart().addProduct(product("a", 10), false);
    cart().removeLine(QStringLiteral("a"));
    EXPECT_EQ(state().discountAmount(), 3) << "kept when lines go one by one";
    cart().addProduct(product("a", 10), false);
    const CartState cleared = cart().clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(cleared.discountAmount(), 0);
}

TEST(PosCartLifetime, TheCartIsDiscardedWhenNothingWatchesIt) {
    ProviderContainer container;
    {
        ProviderSubscription screen =
            container.listen(posCartProvider, [](const CartState*, const CartState&) {});
        notifierOf(container, posCartProvider).addProduct(product("a", 1), false);
        EXPECT_EQ(container.read(posCartProvider).lines().size(), 1u);
    }
    // The subscription has ended with the block above. Events are processed before listening
    // again, so that a discard that was queued can run; a new listener added first might keep the
    // old cart.
    QCoreApplication::processEvents();
    ProviderSubscription again =
        container.listen(posCartProvider, [](const CartState*, const CartState&) {});
    EXPECT_TRUE(container.read(posCartProvider).isEmpty()) << "coming back starts empty";
}
