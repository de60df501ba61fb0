// The road a new shop takes on its first day: sign in, open Products, add a category and two
// products, and sell one of them on the register.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/auth/signin_fixture.h"
#include "features/categories/presentation/new_category_dialog.h"
#include "features/products/presentation/product_form_screen.h"
#include "features/products/presentation/product_list_grid.h"
#include "features/products/presentation/products_list_screen.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/sales/presentation/register/product_grid.h"
#include "shell/app_session_gate.h"
#include "shell/app_shell.h"

namespace {

class NewShopRoadTest : public SignInFixture {
protected:
    // Pumps until `find` gives a widget. On a timeout it records a failure and returns null, so
    // callers assert before they use the result. W has to be named at each call, as it cannot be
    // deduced from a lambda.
    template <class W>
    W* waitFor(const std::function<W*()>& find) {
        W* found = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (found = find()) != nullptr; }));
        return found;
    }
    QAbstractButton* destination(const QString& label) {
        for (QAbstractButton* item : visible<QAbstractButton>(QStringLiteral("railDestination"))) {
            // An item may carry its label as text or only as its accessible name. The result is
            // null when no visible item matches.
            if (item->text() == label || item->accessibleName() == label) return item;
        }
        return nullptr;
    }
    // Takes one product through the form and returns once the form has closed. With `newCategory`
    // the category "Drinks" is made on the way; without it "Drinks" must exist already, so the
    // first call has to pass true.
    void addProduct(ProductsListScreen* list, const QString& name, const QString& price,
                    const QString& stock, bool newCategory) {
        click(list->addButton());
        auto* form = waitFor<ProductFormScreen>([&] {
            for (auto* f : window_->findChildren<ProductFormScreen*>()) {
                // The form of the product before may still be waiting for its deletion, hidden; it
                // must not be filled in again.
                if (f->isVisible()) return f;
            }
            // The cast gives both returns of the lambda the same pointer type, which a bare
            // nullptr would not.
            return static_cast<ProductFormScreen*>(nullptr);
        });
        ASSERT_NE(form, nullptr);
        if (newCategory) {
            click(form->newCategoryButton());
            auto* dialog = waitFor<NewCategoryDialog>(
                [&] { return window_->findChild<NewCategoryDialog*>(); });
            ASSERT_NE(dialog, nullptr);
            dialog->nameField()->setText(QStringLiteral("Drinks"));
            click(dialog->createButton());
            // The form picks the new category by itself once the dialog is done; nothing is chosen
            // by hand here.
            EXPECT_TRUE(pumpUntil([&] { return form->categoryBox()->currentText() == "Drinks"; }));
        } else {
            // The new shop's own "General" category sits beside the one just made.
            EXPECT_TRUE(pumpUntil([&] { return form->categoryBox()->findText("Drinks") > 0; }));
            // The index found is above 0, because findText() gives -1 for a missing text and the
            // wait above does not accept the first entry either.
            const int drinks = form->categoryBox()->findText("Drinks");
            form->categoryBox()->setCurrentIndex(drinks);
            // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            emit form->categoryBox()->activated(drinks);
        }
        form->nameField()->setText(name);
        form->priceField()->setText(price);
        form->stockField()->setText(stock);
        // Set before the click, because the form may be deleted as it closes.
        QPointer<ProductFormScreen> guard(form);
        click(form->bottomButton());
        EXPECT_TRUE(pumpUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }
};

}  // namespace

TEST_F(NewShopRoadTest, SignInAddACategoryAndTwoProductsThenSellOne) {
    // The business and its administrator exist before the gate is mounted, so the gate comes to
    // the PIN page.
    createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"), QStringLiteral("1234"));
    resizeWindow(1280, 860);
    auto* gate = mount(new AppSessionGate(container()));
    ASSERT_TRUE(pumpUntil([&] { return gate->page() == AppSessionGate::Page::pinLogin; }));

    // Sign in with the administrator's PIN.
    for (QAbstractButton* tile : visible<QAbstractButton>(QStringLiteral("staffTile"))) {
        if (tile->accessibleName() == "Ada") click(tile);
    }
    for (const QChar d : QStringLiteral("1234")) {
        // The keys are found by object name, pinKey1 to pinKey4 for this PIN.
        click(find<QPushButton>(QStringLiteral("pinKey") + QString(d)));
    }
    // The button is pressed only when it is there and visible, so the sign-in works whether the
    // PIN is taken at its last digit or by the button.
    if (auto* unlock = find<QPushButton>(QStringLiteral("pinUnlockButton"));
        unlock && unlock->isVisible()) {
        click(unlock);
    }
    ASSERT_TRUE(pumpUntil([&] { return gate->page() == AppSessionGate::Page::shell; }));

    // Products: an empty catalogue, then a category and two products.
    click(destination(QStringLiteral("Products")));
    auto* list =
        waitFor<ProductsListScreen>([&] { return window_->findChild<ProductsListScreen*>(); });
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return find(QStringLiteral("productsEmpty")) &&
               find(QStringLiteral("productsEmpty"))->isVisible();
    }));
    // Cola goes first, since it makes the category that Water then picks from the list.
    addProduct(list, QStringLiteral("Cola"), QStringLiteral("2.50"), QStringLiteral("12"), true);
    addProduct(list, QStringLiteral("Water"), QStringLiteral("1"), QStringLiteral("0"), false);
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(list->model()->productAt(0).name, "Cola");
    EXPECT_EQ(list->model()->productAt(0).stockQty, 12);
    ASSERT_NE(list->model()->categoryOf(list->model()->productAt(1)), nullptr);
    EXPECT_EQ(list->model()->categoryOf(list->model()->productAt(1))->name, "Drinks");

    // The register sells from them.
    click(destination(QStringLiteral("POS")));
    auto* pos = waitFor<PosScreen>([&] { return window_->findChild<PosScreen*>(); });
    ASSERT_NE(pos, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return pos->productModel()->rowCount() == 2; }));
    ProductGridModel* model = pos->productModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Cola is looked up by name, so the test does not depend on the order of the register's
        // rows.
        if (model->productAt(row).name != "Cola") continue;
        QTest::mouseClick(pos->productGrid()->viewport(), Qt::LeftButton, {},
                          pos->productGrid()->visualRect(model->index(row)).center());
    }
    pos->startCheckout();
    auto* dialog = waitFor<CheckoutPaymentDialog>(
        [&] { return window_->findChild<CheckoutPaymentDialog*>(); });
    ASSERT_NE(dialog, nullptr);
    // One click puts one Cola in the cart: 1 x 2.50. Water was not clicked and adds nothing.
    EXPECT_DOUBLE_EQ(dialog->total(), 2.5);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("checkoutSubmit")),
                      Qt::LeftButton);
    auto db = container().read(databaseProvider);
    auto count = [&](const QString& sql) {
        // The query text is copied into the job, which therefore does not depend on the caller's
        // string.
        auto f = db->run([sql](DbSession& s) { return s.selectInt(sql); });
        return await(f);
    };
    // The sale is written asynchronously after the press, so its row is waited for before the
    // stock is read.
    ASSERT_TRUE(
        pumpUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM sales")) == 1; }));
    // 12 in stock less the 1 sold.
    EXPECT_EQ(count(QStringLiteral("SELECT stock_qty FROM products WHERE name = 'Cola'")), 11);
    // Two products were added but one adjustment is expected: Cola began with 12, while Water
    // began with 0 and has no opening stock to record.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = "
                                   "'initial_stock'")),
              1);
}
