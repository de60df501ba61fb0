/*
 * Drives StockAdjustmentForm directly: a test hands it a product list, sets selection, direction,
 * reason and quantities, and calls submit. A refusal is reported within that call, while a write
 * runs on through the event loop and ends in the applied or the failed signal. The products given
 * to the form are built by hand and must match the rows in the database, because the write works
 * on the real rows. Stock and journal are therefore read back from the database and not from the
 * form.
 */
#include "features/inventory/presentation/stock_adjustment_form.h"

#include <QSignalSpy>

#include "core/diagnostics/user_facing_error_text.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"
#include "stock_fixture.h"

// The form's state and rules on their own, with no widget: the written rows land in a real
// database file.
namespace {

using Refusal = StockAdjustmentForm::Refusal;

// Without the last two arguments this is ordinary goods with tracked stock, the kind the form
// offers.
ProductEntity product(const QString& id, const QString& name, int64_t stock, bool tracks = true,
                      bool service = false) {
    ProductEntity p;
    p.id = id;
    p.name = name;
    p.stockQty = stock;
    p.tracksStock = tracks;
    p.isService = service;
    return p;
}

class StockAdjustmentFormTest : public StockScreenFixture {
protected:
    // The business is handed over here, so a test calls addBusiness before it makes a form.
    std::unique_ptr<StockAdjustmentForm> makeForm() {
        auto form = std::make_unique<StockAdjustmentForm>(
            business, container->read(stockAdjustmentRepositoryProvider));
        return form;
    }
    // The products of the database as the live list would hand them over.
    void load(StockAdjustmentForm& form, const std::vector<std::pair<QString, int64_t>>& stock,
              const QStringList& names) {
        std::vector<ProductEntity> products;
        // Names and stock are paired by position, so `names` needs at least as many entries as
        // `stock`.
        for (size_t i = 0; i < stock.size(); ++i)
            products.push_back(product(stock[i].first, names[int(i)], stock[i].second));
        form.setProducts(AsyncValue<ProductList>::data(ProductList(products)));
    }
};

TEST_F(StockAdjustmentFormTest, OnlyAdminsAndManagersMayAdjustStock) {
    // Nobody signed in counts as no permission.
    EXPECT_FALSE(StockAdjustmentForm::mayAdjustStock(std::nullopt));
    for (const auto& [role, may] :
         {std::pair{StaffRole::admin, true}, std::pair{StaffRole::manager, true},
          std::pair{StaffRole::cashier, false}}) {
        StaffEntity staff;
        staff.role = role;
        EXPECT_EQ(StockAdjustmentForm::mayAdjustStock(staff), may);
    }
}

TEST_F(StockAdjustmentFormTest, TheOfferTheReasonsAndTheSelectionFollowTheirRules) {
    addBusiness();
    auto form = makeForm();
    EXPECT_FALSE(form->canSubmit()) << "nothing is offered while the list loads";
    // Both are asked for before a list is there. Once it arrives, tea is still selected and the
    // fee, a service, is not.
    form->select("tea", true);
    form->select("fee", true);
    form->setProducts(AsyncValue<ProductList>::data(ProductList(std::vector<ProductEntity>{
        product("tea", "Tea", 4), product("fee", "Delivery fee", 0, true, true),
        product("wrap", "Gift wrap", 0, false), product("apple", "apple", 1),
        product("bread", "Bread", 2)})));
    std::vector<QString> offered;
    for (const ProductEntity& p : form->offered()) offered.push_back(p.name);
    // Sorted by code unit, so capitals come before small letters: B, T, then a. The fee is missing
    // as a service and the wrap because its stock is not tracked.
    EXPECT_EQ(offered, (std::vector<QString>{"Bread", "Tea", "apple"}));
    EXPECT_EQ(form->selectedIds(), QStringList({"tea"})) << "a service is never selected";
    // No reason or quantity is set yet: canSubmit does not wait for them, submit checks them.
    EXPECT_TRUE(form->canSubmit());

    EXPECT_FALSE(form->reasonOptions().contains("initial_stock"));
    EXPECT_FALSE(form->reasonOptions().contains("pos_sale"));
    form->setReason(QStringLiteral("purchase"));
    form->setAdding(false);
    EXPECT_FALSE(form->reason()) << "a reason of the other direction is dropped";
    form->setReason(QStringLiteral("theft"));
    // The direction is already removing, so setting it again must leave a fitting reason alone.
    form->setAdding(false);
    EXPECT_EQ(form->reason(), "theft");

    form->setQuantity("tea", "3");
    form->setQuantity("bread", "9");
    EXPECT_EQ(form->quantity("bread"), "") << "a product not selected keeps no quantity";
    form->setSelection({"bread", "tea"});
    EXPECT_EQ(form->quantity("tea"), "3") << "a product the picker keeps keeps its quantity";
    // Leaving tea out drops its quantity for good, so selecting it again starts with an empty one.
    form->setSelection({"bread"});
    form->select("tea", true);
    EXPECT_EQ(form->quantity("tea"), "") << "one it leaves out loses it";
    form->clearSelection();
    EXPECT_TRUE(form->selectedIds().isEmpty());
}

TEST_F(StockAdjustmentFormTest, ASubmissionIsCheckedWholeBeforeAnythingIsWritten) {
    addBusiness();
    const QString a = addProduct("Apples", 5);
    const QString b = addProduct("Bananas", 5);
    auto form = makeForm();
    load(*form, {{a, 5}, {b, 5}}, {"Apples", "Bananas"});
    QSignalSpy refused(form.get(), &StockAdjustmentForm::refused);
    // Nothing is selected yet, so the missing product is reported first; with products selected,
    // the next submit reports the missing reason.
    form->submit(std::nullopt);
    form->select(a, true);
    form->select(b, true);
    form->submit(std::nullopt);
    form->setReason(QStringLiteral("damaged"));
    form->setAdding(false);
    // Set again after the switch to removing, since a change of direction can drop the reason.
    form->setReason(QStringLiteral("damaged"));
    form->setQuantity(a, "2");
    // Empty, zero with spaces, negative and not a number. The apples hold a valid 2 all the while,
    // so a form that wrote product by product would leave a row behind.
    for (const QString& bad : {QString(), QString(" 0 "), QString("-1"), QString("x")}) {
        form->setQuantity(b, bad);
        form->submit(std::nullopt);
    }
    // One refusal without a product, one without a reason and four for the quantities. It is an
    // ASSERT because the loop below looks up an expected value for each of them.
    ASSERT_EQ(refused.size(), 6);
    const QList<Refusal> expected{Refusal::noProduct,       Refusal::noReason,
                                  Refusal::invalidQuantity, Refusal::invalidQuantity,
                                  Refusal::invalidQuantity, Refusal::invalidQuantity};
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refused.at(i).at(0).value<Refusal>(), expected.at(i)) << i;
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

TEST_F(StockAdjustmentFormTest, AWriteIsOneJobAndAFailurePartWayDropsWhatWentIn) {
    addBusiness();
    const QString a = addProduct("Apples", 5);
    const QString b = addProduct("Bananas", 3);
    const QString c = addProduct("Cherries", 9);
    auto form = makeForm();
    load(*form, {{a, 5}, {b, 3}, {c, 9}}, {"Apples", "Bananas", "Cherries"});
    QSignalSpy applied(form.get(), &StockAdjustmentForm::applied);
    QSignalSpy failed(form.get(), &StockAdjustmentForm::failed);
    form->setAdding(false);
    form->setReason(QStringLiteral("theft"));
    // The order matters: the apples fit (2 of 5), the bananas do not (5 of 3), and the cherries
    // come after the failure.
    for (const auto& [id, qty] : {std::pair{a, "2"}, std::pair{b, "5"}, std::pair{c, "1"}}) {
        form->select(id, true);
        form->setQuantity(id, qty);
    }
    form->setNote("  back door  ");
    form->submit(QStringLiteral("staff-1"));
    EXPECT_TRUE(form->isBusy());
    form->submit(QStringLiteral("staff-1"));  // a second press while it writes does nothing
    ASSERT_TRUE(failed.wait(60000));
    EXPECT_FALSE(form->isBusy());
    // The signal carries the names of the products already written, then the exception that
    // stopped the rest.
    EXPECT_EQ(failed.first().at(0).toStringList(), QStringList({"Apples"}));
    EXPECT_EQ(userFacingErrorText(failed.first().at(1).value<std::exception_ptr>()),
              "Insufficient stock: have 3, cannot remove 5.");
    // Only the written apples leave the selection, so a second submit starts at the bananas.
    EXPECT_EQ(form->selectedIds(), QStringList({b, c}));
    EXPECT_EQ(form->quantity(b), "5");
    EXPECT_EQ(stockOf(a), 3);
    EXPECT_EQ(stockOf(c), 9);

    form->setQuantity(b, "3");
    form->submit(QStringLiteral("staff-1"));
    ASSERT_TRUE(applied.wait(60000));
    EXPECT_EQ(stockOf(a), 3) << "the apples are never taken off twice";
    EXPECT_EQ(stockOf(b), 0);
    EXPECT_EQ(stockOf(c), 8);
    EXPECT_TRUE(form->selectedIds().isEmpty());
    EXPECT_TRUE(form->note().isEmpty());
    EXPECT_EQ(form->reason(), "theft");
    // One row from the first submit and two from the second. All three carry the trimmed note, so
    // the failure did not clear it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments WHERE note = 'back door' AND "
                     "user_id = 'staff-1'"),
              3);
}

TEST_F(StockAdjustmentFormTest, AFormDestroyedWhileItWritesHearsNothing) {
    addBusiness();
    const QString a = addProduct("Apples", 5);
    auto form = makeForm();
    load(*form, {{a, 5}}, {"Apples"});
    form->select(a, true);
    form->setQuantity(a, "1");
    form->setReason(QStringLiteral("purchase"));
    form->submit(std::nullopt);
    // Destroys the form while its write is still under way; the stock must go from 5 to 6 without
    // it.
    form.reset();
    EXPECT_TRUE(pumpUntil([&] { return stockOf(a) == 6; })) << "the write itself goes on";
    // Lets late events run, so that a result delivered to the destroyed form would show up inside
    // this test.
    settle();
}

}  // namespace
