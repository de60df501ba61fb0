/*
 * Drives the register's cart panel, checkout dialog and customer picker as real widgets, through
 * clicks, keys and direct calls, and checks the visible state, the cart and the stored rows. The
 * fixture supplies the business, the products and the mounted screen; the business has to exist
 * before the screen is mounted. Cart tests work on the side panel of that screen, while checkout
 * tests tap a product into the cart and open a dialog over it. Changes that arrive later, such as
 * stock updates or newly opened dialogs, are awaited with pumpUntil. Widgets that delete
 * themselves are gone only after the deferred deletes have been sent.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "features/business/providers/business_selection_provider.h"
#include "features/customers/domain/repositories/customer_repository.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "l10n/app_localizations_scope.h"
#include "register_fixture.h"
#include "shared/layout_start_text.h"
#include "support/test_clock.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

namespace {

class CartPanelTest : public RegisterFixture {
protected:
    CartPanel* panel() { return screen->sideCartPanel(); }
    // Searches the whole subtree by object name and type, and gives null when nothing matches.
    template <class W>
    W* named(QWidget* parent, const char* name) {
        return parent->findChild<W*>(QLatin1String(name));
    }
    // Counts only tiles that are not hidden themselves, since the panel may hold hidden ones. The
    // index must belong to a shown tile: value() yields null past the end, and the result is used
    // at once.
    QToolButton* plusOf(int tile) {
        QList<QWidget*> tiles;
        for (QWidget* w : panel()->findChildren<QWidget*>(QStringLiteral("cartLineTile"))) {
            if (!w->isHidden()) tiles << w;
        }
        return tiles.value(tile)->findChild<QToolButton*>(QStringLiteral("cartLinePlus"));
    }
    // Brings the stock to an absolute value by recording the difference. With 3 in stock and a
    // target of 2, the change is -1 and is filed as correction_remove; a change of 0 counts as an
    // addition. Both futures are waited for, so the write is finished on return, but the panel may
    // hear of it later and callers that depend on it have to pump.
    void setStock(const QString& id, int64_t stock) {
        auto products = container->read(productRepositoryProvider);
        auto found = products->getById(id);
        found.waitForFinished();
        const ProductEntity p = *found.result();
        // Stock moves only through adjustments: a product update leaves it alone.
        const int64_t delta = stock - p.stockQty;
        container->read(stockAdjustmentRepositoryProvider)
            ->apply(
                p.businessId, std::nullopt, id, delta,
                delta >= 0 ? QStringLiteral("correction_add") : QStringLiteral("correction_remove"))
            .waitForFinished();
    }
};

// Holds the dialog under test in a field, so that the helpers can look into it after open() has
// returned.
class CheckoutDialogTest : public RegisterFixture {
protected:
    // The dialog over a mounted register, for a cart of `priceMinor` in one line.
    CheckoutPaymentDialog* open(int64_t priceMinor, const QStringList& methods) {
        // The product is added before mounting and then tapped, so the dialog gets a cart of one
        // line with quantity 1. The price is in minor units: 10000 is $100.00.
        addProduct({.name = "Item", .priceMinor = priceMinor});
        mount();
        tapCard(QStringLiteral("Item"));
        const BusinessEntity b = *container->read(effectiveBusinessProvider);
        dialog = new CheckoutPaymentDialog(*container, b, methods, cart(), screen.get());
        // The dialog deletes itself once closed, which leaves the field dangling. A test that
        // closes it must not use the field after the deferred delete has run.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
    QString status() { return dialog->findChild<QLabel*>(QStringLiteral("splitStatus"))->text(); }
    // Hidden controls are left out, because the dialog may keep a control and merely hide it.
    int count(const char* name) {
        int n = 0;
        for (QWidget* w : dialog->findChildren<QWidget*>(QLatin1String(name)))
            n += w->isHidden() ? 0 : 1;
        return n;
    }
    CheckoutPaymentDialog* dialog = nullptr;
};

}  // namespace

// Three lamps in the cart match a stock of 3. When the stock falls to 2, checkout and + go off,
// and one click on − brings the line back to 2 and checkout on again.
TEST_F(CartPanelTest, StockBlockingControlsCheckoutAndPlus) {
    addBusiness({.blockOutOfStock = true});
    const QString lamp = addProduct({.name = "Lamp", .priceMinor = 500, .stock = 3});
    mount();
    for (int i = 0; i < 3; ++i) tapCard(QStringLiteral("Lamp"));
    EXPECT_TRUE(panel()->checkoutButton()->isEnabled());
    setStock(lamp, 2);
    ASSERT_TRUE(pumpUntil([&] { return !panel()->checkoutButton()->isEnabled(); }));
    EXPECT_FALSE(panel()->checkoutButton()->isEnabled());
    EXPECT_FALSE(plusOf(0)->isEnabled());
    QTest::mouseClick(panel()->findChild<QToolButton*>(QStringLiteral("cartLineMinus")),
                      Qt::LeftButton);
    EXPECT_TRUE(panel()->checkoutButton()->isEnabled());

    // A line whose product left the list: checkout off, + still raises it.
    notifierOf(*container, posCartProvider).clear();
    // The stranger goes straight into the cart under an id that no stored product has, so the
    // panel finds no stock figure for it.
    ProductEntity stranger;
    stranger.id = QStringLiteral("elsewhere");
    stranger.name = QStringLiteral("Stranger");
    stranger.price = 1;
    notifierOf(*container, posCartProvider).addProduct(stranger, false);
    EXPECT_FALSE(panel()->checkoutButton()->isEnabled());
    // Clicking a disabled button does nothing, so the state is asserted before the click.
    ASSERT_TRUE(plusOf(0)->isEnabled());
    QTest::mouseClick(plusOf(0), Qt::LeftButton);
    EXPECT_EQ(cart().lines()[0].quantity, 2);
}

TEST_F(CartPanelTest, WithoutStockBlockingAnyLinesMayCheckOut) {
    addBusiness({.blockOutOfStock = false});
    const QString lamp = addProduct({.name = "Lamp", .stock = 1});
    mount();
    EXPECT_FALSE(panel()->checkoutButton()->isEnabled()) << "an empty cart";
    EXPECT_EQ(named<QLabel>(panel(), "cartSubtitle")->text(), "No items yet");
    EXPECT_TRUE(named<QWidget>(panel(), "cartEmptyHint")->isVisible());
    tapCard(QStringLiteral("Lamp"));
    tapCard(QStringLiteral("Lamp"));
    setStock(lamp, 0);
    EXPECT_TRUE(panel()->checkoutButton()->isEnabled());
    // Two taps on the same card raise one line to quantity 2 instead of adding a second line.
    EXPECT_EQ(named<QLabel>(panel(), "cartSubtitle")->text(), "1 line · 2 items");
}

TEST_F(CartPanelTest, SummaryRowsFollowTheBusinessSettings) {
    addBusiness({.discountEnabled = true, .serviceChargePercent = 10, .taxPercent = 7.25});
    addProduct({.name = "Meal", .priceMinor = 2000});
    mount();
    EXPECT_TRUE(named<QWidget>(panel(), "cartDiscountValue")->isVisible())
        << "also for an empty cart";
    EXPECT_FALSE(named<QWidget>(panel(), "cartServiceValue")->isVisible());
    tapCard(QStringLiteral("Meal"));
    EXPECT_EQ(named<QLabel>(panel(), "cartServiceLabel")->text(), "Service (10%)");
    // The label rounds 7.25 to one decimal, but the tax is worked out from the full rate.
    EXPECT_EQ(named<QLabel>(panel(), "cartTaxLabel")->text(), "Tax (7.3%)");
    EXPECT_EQ(named<QLabel>(panel(), "cartServiceValue")->text(), "$2.00");
    // 10 % of 20.00 is 2.00 service. Tax is taken on 22.00, so 1.595 becomes 1.60, and the total
    // is 20.00 + 2.00 + 1.60 = 23.60.
    EXPECT_EQ(named<QLabel>(panel(), "cartTaxValue")->text(), "$1.60") << "7.25 % of 22.00";
    EXPECT_EQ(named<QLabel>(panel(), "cartTotalValue")->text(), "$23.60");

    // The seller's discount through the amount dialog.
    QTest::mouseClick(named<QPushButton>(panel(), "cartDiscountEdit"), Qt::LeftButton);
    AmountInputDialog* amount = nullptr;
    // The dialog opens after the click has been handled, so it is looked up again on each round
    // until it is there.
    ASSERT_TRUE(
        pumpUntil([&] { return (amount = screen->findChild<AmountInputDialog*>()) != nullptr; }));
    ASSERT_TRUE(amount);
    EXPECT_TRUE(amount->field()->text().isEmpty()) << "a stored 0 shows an empty field";
    // The field drops the letter and keeps 12. In the next keys the first dot and the 5 are taken,
    // and the second dot is refused, which leaves 12.5.
    QTest::keyClicks(amount->field(), QStringLiteral("12x"));
    EXPECT_EQ(amount->field()->text(), "12");
    QTest::keyClicks(amount->field(), QStringLiteral(".5."));
    EXPECT_EQ(amount->field()->text(), "12.5");
    QTest::keyClick(amount->field(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return cart().discountAmount() == 12.5; }));
    EXPECT_EQ(named<QLabel>(panel(), "cartDiscountValue")->text(), "$12.50");
    // On reopening, the stored discount fills the field as a plain number, without currency sign
    // or padded decimals.
    QTest::mouseClick(named<QPushButton>(panel(), "cartDiscountEdit"), Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return (amount = screen->findChild<AmountInputDialog*>()) != nullptr; }));
    EXPECT_EQ(amount->field()->text(), "12.5");
    amount->field()->clear();
    QTest::keyClick(amount->field(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return cart().discountAmount() == 0; }));
    EXPECT_EQ(cart().discountAmount(), 0) << "an empty field submits 0";
}

TEST_F(CartPanelTest, FixedAndPercentModesHaveNoEditButton) {
    // The business fixes the discount at 100 minor units, so the seller has nothing to enter. The
    // button still exists and is only hidden, as the lookup is used without a null check.
    addBusiness({.discountEnabled = true, .discountMode = "fixed", .discountValueMinor = 100});
    mount();
    EXPECT_FALSE(named<QWidget>(panel(), "cartDiscountEdit")->isVisible());
}

TEST_F(CheckoutDialogTest, SplitEditorBalancesAndValidatesInMinorUnits) {
    addBusiness();
    open(10000, {"cash", "card"});
    EXPECT_EQ(dialog->selectedMethod(), "cash");
    dialog->setSplitEnabled(true);
    EXPECT_EQ(count("splitRemove"), 0) << "two lines cannot be removed";
    // Split amounts are in major units, unlike the price given to open(). 30 + 50 falls 20 short
    // of 100, which keeps the submit button off.
    dialog->setSplitAmount(0, 30);
    dialog->setSplitAmount(1, 50);
    EXPECT_EQ(status(), "Difference: -$20.00");
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("checkoutSubmit"))->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("splitBalance")),
                      Qt::LeftButton);
    // Balancing leaves the first line alone and gives the last one the remainder, 100 - 30 = 70.
    EXPECT_DOUBLE_EQ(dialog->splits()[1].amount, 70);
    EXPECT_EQ(status(), "Split amounts match total");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("splitAdd")), Qt::LeftButton);
    EXPECT_EQ(count("splitRemove"), 3);
    // A new line starts with the first method and an amount of 0, so the total still matches. With
    // three lines, each of them can be removed.
    EXPECT_EQ(dialog->splits()[2], (CartPaymentSplit{"cash", 0}));
    dialog->removeSplitLine(2);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("checkoutSubmit")),
                      Qt::LeftButton);
    // The dialog has closed but its deletion is only queued, so the result can be read as long as
    // no events run in between.
    ASSERT_TRUE(dialog->result());
    EXPECT_TRUE(dialog->result()->isSplit);
    EXPECT_EQ(dialog->result()->methodLabel, "cash");
}

// The dialog changes its controls in place: the control in use keeps the focus and the keys,
// and the body keeps its scroll position, through every change of the split.
TEST_F(CheckoutDialogTest, EditingASplitKeepsTheFocusTheControlsAndTheScrollPosition) {
    addBusiness();
    open(10000, {"cash", "card", "transfer"});
    // The split starts with two lines and two more are added, which together with the small size
    // makes the body scroll.
    dialog->setSplitEnabled(true);
    dialog->addSplitLine();
    dialog->addSplitLine();
    dialog->resize(460, 360);
    QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>();
    // Gives the body its full height now, so that the scroll bar has its final range before a
    // position is set and remembered.
    scroll->widget()->adjustSize();
    QCoreApplication::processEvents();
    // These pointers are compared again at the end: equal pointers prove that the controls were
    // changed in place and not built anew.
    const QList<QComboBox*> methods =
        dialog->findChildren<QComboBox*>(QStringLiteral("splitMethod"));
    ASSERT_EQ(methods.size(), 4);
    QComboBox* last = methods.last();
    scroll->ensureWidgetVisible(last);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the body must be taller than the dialog for this test";
    last->setFocus();
    QCoreApplication::processEvents();

    // The keys go on changing the method of the focused line.
    QTest::keyClick(last, Qt::Key_Down);
    EXPECT_EQ(dialog->splits()[3].methodName, "card");
    // The key goes to whatever has the focus now, not to the remembered box. Had the first change
    // replaced the control or moved the focus, the method would not go on from card to transfer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(dialog->splits()[3].methodName, "transfer");
    EXPECT_EQ(QApplication::focusWidget(), last);

    // An amount typed into the amount dialog lands in its line, and the same button is back.
    QPushButton* amount = dialog->findChildren<QPushButton*>(QStringLiteral("splitAmount")).at(2);
    QTest::mouseClick(amount, Qt::LeftButton);
    AmountInputDialog* input = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (input = dialog->findChild<AmountInputDialog*>()) != nullptr; }));
    ASSERT_TRUE(input);
    QTest::keyClicks(input->field(), QStringLiteral("12.5"));
    QTest::keyClick(input->field(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return dialog->splits()[2].amount == 12.5; }));
    EXPECT_EQ(amount->text(), "$12.50");
    // Two more changes, one to the last line and one to the first, which must leave both the
    // controls and the scroll position as they were.
    dialog->balanceLastToTotal();
    dialog->setSplitAmount(0, 30);
    EXPECT_EQ(dialog->findChildren<QComboBox*>(QStringLiteral("splitMethod")), methods);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // Removing a line removes that line alone.
    dialog->removeSplitLine(3);
    // The controls of a removed line are deleted later. Without sending those deletes,
    // findChildren would still find the fourth box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChildren<QComboBox*>(QStringLiteral("splitMethod")), methods.mid(0, 3));
}

// The split switch is a switch for the keyboard and assistive technology too: it takes the
// focus, Space flips it, and it reports itself as a check box with its state.
TEST_F(CheckoutDialogTest, TheSplitSwitchWorksByKeyboardAndReportsItsState) {
    addBusiness();
    open(10000, {"cash", "card"});
    auto* split = dialog->findChild<QCheckBox*>(QStringLiteral("splitToggleSwitch"));
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->focusPolicy() & Qt::TabFocus);
    split->setFocus();
    QTest::keyClick(split, Qt::Key_Space);
    EXPECT_TRUE(dialog->isSplitEnabled());
    EXPECT_TRUE(split->isChecked());
    // Asked once and kept: the same interface must report the new state after the second press of
    // Space.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(split);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::CheckBox);
    EXPECT_TRUE(access->state().checked);
    EXPECT_FALSE(access->text(QAccessible::Name).isEmpty());
    QTest::keyClick(split, Qt::Key_Space);
    EXPECT_FALSE(dialog->isSplitEnabled());
    EXPECT_FALSE(access->state().checked);
}

// Enter completes the payment from wherever the focus is in the dialog, as its button does;
// Escape leaves it without a result.
TEST_F(CheckoutDialogTest, EnterCompletesThePaymentAndEscapeLeavesIt) {
    addBusiness();
    open(10000, {"cash", "card"});
    for (const bool enter : {true, false}) {
        // Enter closed the first dialog, so the Escape pass builds its own over the same cart.
        if (!enter) {
            const BusinessEntity b = *container->read(effectiveBusinessProvider);
            dialog =
                new CheckoutPaymentDialog(*container, b, {"cash", "card"}, cart(), screen.get());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        }
        // Turns null when the dialog is destroyed, which shows at the end that closing really
        // deleted it.
        QPointer<CheckoutPaymentDialog> shown(dialog);
        auto* split = dialog->findChild<QCheckBox*>(QStringLiteral("splitToggleSwitch"));
        ASSERT_TRUE(split);
        // The focus is put on the switch and not on the submit button, so that Enter has to work
        // from another control.
        split->setFocus();
        std::optional<int> ended;
        std::optional<CheckoutPaymentResult> result;
        // The result is copied while the dialog is finishing, since the dialog is gone once the
        // deferred deletes are sent. The pointer is captured by value because the field is
        // replaced in the second pass.
        QObject::connect(dialog, &QDialog::finished, dialog, [&, d = dialog](int code) {
            ended = code;
            result = d->result();
        });
        QTest::keyClick(split, enter ? Qt::Key_Return : Qt::Key_Escape);
        ASSERT_TRUE(ended.has_value()) << enter;
        EXPECT_EQ(*ended, enter ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(result.has_value(), enter);
        if (result) {
            EXPECT_EQ(result->methodLabel, "cash");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shown) << "closed";
    }
    // The last dialog has been deleted, so the field must not go on pointing at it.
    dialog = nullptr;
}

TEST_F(CheckoutDialogTest, OneMethodCannotSplitAndCreditNeedsTheSwitchAndANamedCustomer) {
    addBusiness();
    open(1000, {"Mobile"});
    auto* split = dialog->findChild<QCheckBox*>(QStringLiteral("splitToggleSwitch"));
    EXPECT_FALSE(split->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("splitToggleHint"))->text(),
              "Add at least two payment methods in settings");
    // Both split lines fall back to the only method there is, rather than leaving the second one
    // empty.
    EXPECT_EQ(dialog->splits()[0].methodName, "Mobile");
    EXPECT_EQ(dialog->splits()[1].methodName, "Mobile");
    // Here the control must be absent altogether: findChild gives null, where a hidden one would
    // still be found.
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("creditToggle")))
        << "no credit switch without credit sales";
}

TEST_F(CheckoutDialogTest, CreditModeFollowsTheCustomer) {
    addBusiness({.allowCredit = true});
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    const QString bob = addCustomer(QStringLiteral("Bob"));
    open(10000, {"Cash", "Card"});
    // No named customer is chosen yet, so switching credit on first opens the picker, and only a
    // choice there may turn credit on.
    dialog->onCreditSaleToggled(true);
    CustomerPickerSheet* picker = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (picker = dialog->findChild<CustomerPickerSheet*>()) != nullptr; }));
    ASSERT_TRUE(picker);
    picker->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isCreditSale()) << "dismissed: credit stays off";

    // Built by hand with the id of the stored customer. With a named customer set, the same switch
    // takes effect at once, without a picker.
    CustomerEntity named;
    named.id = bob;
    named.name = QStringLiteral("Bob");
    dialog->setCustomer(named);
    dialog->onCreditSaleToggled(true);
    ASSERT_TRUE(dialog->isCreditSale());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("creditStatusChip"))->text(), "Unpaid");
    // 250 is more than the 100 due and is cut to 100. Nothing is then owed, so the chip changes
    // and both the balance and the payment choice disappear.
    dialog->setPaidAmount(250);
    EXPECT_DOUBLE_EQ(dialog->paidAmount(), 100) << "clamped to the total";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("creditStatusChip"))->text(),
              "Paid in full");
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("creditBalanceValue"))->isVisible());
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("creditPayVia"))->isVisible());
    dialog->setPaidAmount(40);
    // 100 due less 40 paid leaves 60, and the row for choosing how the paid part is settled comes
    // back.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("creditBalanceValue"))->text(), "$60.00");
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("creditPayVia"))->isVisible());
    dialog->setPaidAmount(100);
    // No customer stands for the walk-in customer, who cannot owe anything, so credit ends even
    // though it was in use.
    dialog->setCustomer(std::nullopt);
    EXPECT_FALSE(dialog->isCreditSale()) << "the walk-in customer switches credit off";
}

TEST_F(CheckoutDialogTest, TheCustomerPickerOpensWithItsSearchFocused) {
    addBusiness({.allowCredit = true});
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    open(10000, {"Cash", "Card"});
    dialog->onCreditSaleToggled(true);
    CustomerPickerSheet* picker = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (picker = dialog->findChild<CustomerPickerSheet*>()) != nullptr; }));
    QCoreApplication::processEvents();
    // The picker is asked for its own focus child, which does not depend on its window being the
    // active one on the desktop.
    ASSERT_NE(picker->focusWidget(), nullptr);
    EXPECT_EQ(picker->focusWidget()->objectName(), "customerSearch");
    picker->reject();
}

TEST_F(CheckoutDialogTest, CustomerPickerFiltersAndQuickAddsASelectedCustomer) {
    addBusiness();
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    addCustomer(QStringLiteral("Alice Smith"), false, QStringLiteral("555-0101"));
    addCustomer(QStringLiteral("Bob"), false, QStringLiteral("777-1234"));
    mount();
    auto customers = container->read(customerRepositoryProvider)->watchByBusiness(business);
    // Declared before the subscription, so it is destroyed after it and the callback cannot write
    // to a list that is gone.
    std::vector<CustomerEntity> list;
    StreamSubscription sub =
        customers.listen([&](const std::vector<CustomerEntity>& v) { list = v; });
    ASSERT_TRUE(pumpUntil([&] { return list.size() == 3; }));
    // The picker works on the list handed to it, so the list must be filled before this point.
    auto* picker =
        new CustomerPickerSheet(container->read(appThemeProvider), list, std::nullopt, business,
                                container->read(customerRepositoryProvider), nullptr, screen.get());
    picker->show();
    auto names = [&] {
        QStringList out;
        for (const CustomerEntity& c : picker->filtered()) out << c.name;
        return out;
    };
    auto* search = picker->findChild<QLineEdit*>(QStringLiteral("customerSearch"));
    // The search ignores case: SMI finds Alice Smith by a part of the name.
    search->setText(QStringLiteral("SMI"));
    EXPECT_EQ(names(), QStringList({"Alice Smith"}));
    // Matches inside 777-1234, so phone numbers are searched as typed, with the dash. 555-0101
    // does not contain it.
    search->setText(QStringLiteral("-12"));
    EXPECT_EQ(names(), QStringList({"Bob"}));
    const auto entries = picker->findChildren<QPushButton*>(QStringLiteral("customerEntry"));
    picker->setQuickAddMode(true);
    picker->findChild<QLineEdit*>(QStringLiteral("quickAddName"))
        ->setText(QStringLiteral("  Carol  "));
    // Going to the list and back must lose neither the search text nor the name typed so far,
    // which still has its spaces at this point.
    picker->setQuickAddMode(false);
    EXPECT_EQ(search->text(), "-12") << "the list keeps its search";
    picker->setQuickAddMode(true);
    EXPECT_EQ(picker->findChild<QLineEdit*>(QStringLiteral("quickAddName"))->text(), "  Carol  ");
    // Saving trims the name to Carol, and a phone left empty is stored as NULL and not as an empty
    // string.
    picker->quickAdd();
    ASSERT_TRUE(pumpUntil([&] { return picker->chosen().has_value(); }));
    ASSERT_TRUE(picker->chosen());
    EXPECT_EQ(picker->chosen()->name, "Carol");
    EXPECT_FALSE(picker->chosen()->phone);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers WHERE name = 'Carol' AND phone IS NULL"), 1);
    Q_UNUSED(entries);
}

// The walk-in customer reads in the app language in the picker, as in the checkout's field,
// and is found by that name.
TEST_F(CheckoutDialogTest, ThePickerNamesTheWalkInCustomerInTheAppLanguage) {
    addBusiness();
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    addCustomer(QStringLiteral("Alice Smith"), false, QStringLiteral("555-0101"));
    mount();
    // The scope is put on the screen before the picker is made as its child, so the picker finds
    // Arabic as its language from the start.
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, screen.get());
    auto customers = container->read(customerRepositoryProvider)->watchByBusiness(business);
    std::vector<CustomerEntity> list;
    StreamSubscription sub =
        customers.listen([&](const std::vector<CustomerEntity>& v) { list = v; });
    ASSERT_TRUE(pumpUntil([&] { return list.size() == 2; }));
    auto* picker =
        new CustomerPickerSheet(container->read(appThemeProvider), list, std::nullopt, business,
                                container->read(customerRepositoryProvider), nullptr, screen.get());
    picker->show();
    QStringList shown;
    for (QLabel* name : picker->findChildren<QLabel*>(QStringLiteral("customerEntryName")))
        shown << name->text();
    // The customer is still stored under its English name. Only the entry flagged as walk-in is
    // renamed for display, and Alice Smith stays as stored.
    EXPECT_EQ(shown, QStringList({QStringLiteral("عميل عابر"), QStringLiteral("Alice Smith")}));
    // Searches for one word of the translated name, which the stored name does not contain.
    picker->findChild<QLineEdit*>(QStringLiteral("customerSearch"))
        ->setText(QStringLiteral("عابر"));
    ASSERT_EQ(picker->filtered().size(), 1u);
    EXPECT_TRUE(picker->filtered().front().isWalkIn);
    picker->close();
}

TEST_F(CheckoutDialogTest, QuickAddStampsWithTheGivenClockAndSaysWhenItFails) {
    addBusiness();
    mount();
    // A fixed moment late on a leap day, far from the real time, so a stamp taken from the system
    // clock could not match.
    auto clock = std::make_shared<TestClock>(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 30)));
    auto* picker =
        new CustomerPickerSheet(container->read(appThemeProvider), {}, std::nullopt, business,
                                container->read(customerRepositoryProvider), clock, screen.get());
    picker->show();
    picker->setQuickAddMode(true);
    auto* name = picker->findChild<QLineEdit*>(QStringLiteral("quickAddName"));
    name->setText(QStringLiteral("Dana"));
    picker->quickAdd();
    ASSERT_TRUE(pumpUntil([&] { return picker->chosen().has_value(); }));
    // The column holds whole seconds since the epoch.
    EXPECT_EQ(scalar("SELECT created_at FROM customers WHERE name = 'Dana'"),
              clock->now().toSecsSinceEpoch());
    delete picker;

    // The customers table is gone: the write fails, the sheet says so and can be used again.
    exec(QStringLiteral("DROP TABLE customers"));
    picker =
        new CustomerPickerSheet(container->read(appThemeProvider), {}, std::nullopt, business,
                                container->read(customerRepositoryProvider), clock, screen.get());
    picker->show();
    picker->setQuickAddMode(true);
    picker->findChild<QLineEdit*>(QStringLiteral("quickAddName"))->setText(QStringLiteral("Eve"));
    picker->quickAdd();
    QString notice;
    // The notice appears only after the failed write has come back, so it is stored and tested in
    // the same step.
    ASSERT_TRUE(pumpUntil([&] { return !(notice = noticeIn(picker)).isEmpty(); }));
    // The user must get a readable message, not the name of the exception behind it.
    EXPECT_FALSE(notice.contains(QStringLiteral("SqliteException"))) << notice.toStdString();
    // Saving has ended, nothing is chosen and the typed name is still there, so the user can try
    // again without entering it anew.
    EXPECT_FALSE(picker->isSaving());
    EXPECT_FALSE(picker->chosen().has_value());
    EXPECT_EQ(picker->findChild<QLineEdit*>(QStringLiteral("quickAddName"))->text(), "Eve");
    delete picker;
}

// The chosen customer carries the check icon at the end side of its entry, mirrored right to
// left, and no check character in its text.
TEST_F(CheckoutDialogTest, CustomerPickerMarksTheChosenCustomerWithTheCheckIcon) {
    addBusiness();
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    const QString bob = addCustomer(QStringLiteral("Bob"));
    mount();
    CustomerEntity bobEntity;
    bobEntity.id = bob;
    bobEntity.businessId = business;
    bobEntity.name = QStringLiteral("Bob");
    CustomerEntity walkIn;
    walkIn.id = QStringLiteral("walk-in");
    walkIn.businessId = business;
    walkIn.name = QStringLiteral("Walk-In Customer");
    walkIn.isWalkIn = true;
    auto* picker = new CustomerPickerSheet(
        container->read(appThemeProvider), {walkIn, bobEntity}, bobEntity, business,
        container->read(customerRepositoryProvider), nullptr, screen.get());
    // A fixed size gives the entries a definite width to measure the position of the mark against.
    picker->resize(400, 500);
    picker->show();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "rtl" : "ltr");
        picker->setLayoutDirection(direction);
        picker->setQuickAddMode(false);  // rebuilds the list
        // Entries from the previous list wait for deletion and would be counted too, giving more
        // than two.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const auto entries = picker->findChildren<QPushButton*>(QStringLiteral("customerEntry"));
        ASSERT_EQ(entries.size(), 2);
        for (QPushButton* entry : entries) {
            // The entry is recognised by its customer id, as its text is itself part of what is
            // checked.
            const bool isBob = entry->property("customerId").toString() == bob;
            EXPECT_FALSE(entry->text().contains(QChar(0x2713))) << entry->text().toStdString();
            auto* mark = entry->findChild<QLabel*>(QStringLiteral("customerChosenMark"));
            ASSERT_EQ(mark != nullptr, isBob) << entry->text().toStdString();
            if (!mark) continue;
            EXPECT_FALSE(mark->pixmap().isNull());
            // Measured from the left edge of the entry: the end side is the right half when
            // reading left to right and the left half when mirrored.
            const int middle = mark->geometry().center().x();
            if (direction == Qt::RightToLeft)
                EXPECT_LT(middle, entry->width() / 2);
            else
                EXPECT_GT(middle, entry->width() / 2);
        }
    }
}

// Each entry gives its name and its phone a whole line of their own fonts, one under the
// other inside the entry, in every language the sheet may show.
TEST_F(CheckoutDialogTest, CustomerEntriesKeepTheirNameAndPhoneLinesWhole) {
    addBusiness();
    mount();
    CustomerEntity amina;
    amina.id = QStringLiteral("amina");
    amina.businessId = business;
    amina.name = QStringLiteral("أمينة العلوي");
    amina.phone = QStringLiteral("+49 170 1234567");
    // A copy that keeps the phone and the business, so that only the id and the name differ
    // between the two.
    CustomerEntity jurgen = amina;
    jurgen.id = QStringLiteral("jurgen");
    jurgen.name = QStringLiteral("Jürgen Größmann");
    for (const char* code : {"en", "ar", "de"}) {
        SCOPED_TRACE(code);
        // Each language gets a window of its own, so no scope from an earlier pass remains. The
        // picker is its child and is deleted before the window goes.
        QWidget window;
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, &window);
        // Amina is the chosen customer, so her lines are measured with the check mark taking part
        // of the width.
        auto* picker = new CustomerPickerSheet(
            container->read(appThemeProvider), {amina, jurgen}, amina, business,
            container->read(customerRepositoryProvider), nullptr, &window);
        picker->resize(420, 500);
        picker->show();
        QCoreApplication::processEvents();
        const auto entries = picker->findChildren<QPushButton*>(QStringLiteral("customerEntry"));
        ASSERT_EQ(entries.size(), 2);
        for (QPushButton* entry : entries) {
            auto* name = entry->findChild<QLabel*>(QStringLiteral("customerEntryName"));
            auto* phone = entry->findChild<QLabel*>(QStringLiteral("customerEntryPhone"));
            ASSERT_TRUE(name && phone);
            EXPECT_EQ(phone->text(), "+49 170 1234567");
            EXPECT_GE(name->font().weight(), QFont::DemiBold);
            for (QLabel* line : {name, phone}) {
                const QFontMetrics metrics = line->fontMetrics();
                // Glyphs of some scripts may come from another font and reach beyond the nominal
                // line height, so the larger of the two heights must fit.
                EXPECT_GE(
                    line->contentsRect().height(),
                    std::max(metrics.height(), metrics.tightBoundingRect(line->text()).height()))
                    << line->text().toStdString();
                EXPECT_GE(line->width(), metrics.horizontalAdvance(line->text()))
                    << line->text().toStdString();
                EXPECT_TRUE(entry->rect().contains(line->geometry())) << line->text().toStdString();
            }
            // The name must end at or above the row where the phone begins, so that the two lines
            // do not cover each other.
            EXPECT_LE(name->geometry().bottom(), phone->geometry().top());
        }
        delete picker;
    }
}

// Only the chosen method looks chosen: neither tile takes the filled look of a plain button.
TEST_F(CheckoutDialogTest, OnlyTheChosenMethodTileIsHighlighted) {
    addBusiness();
    open(1000, {"Cash", "Card"});
    const AppColorScheme colors = container->read(appThemeProvider).colorScheme;
    const QColor primary = colors.primary;
    const QColor chosenFill = colors.primaryContainer;
    for (QPushButton* tile : dialog->findChildren<QPushButton*>(QStringLiteral("methodTile"))) {
        const bool chosen = tile->property("selected").toBool();
        // Sampled near the left edge at half height, to read the tile's fill and not its text.
        const QColor inside = pixelAt(tile, QPoint(8, tile->height() / 2));
        EXPECT_NE(inside, primary) << tile->text().toStdString();
        // Checked in both directions: the chosen tile must have this fill, and a tile that is not
        // chosen must not.
        EXPECT_EQ(inside == chosenFill, chosen) << tile->text().toStdString();
    }
}

// The dialog and the tiles it builds take the theme of the register's container, not the one
// the application last applied.
TEST_F(CheckoutDialogTest, PaintsInTheThemeOfTheRegistersContainer) {
    addBusiness();
    // The application gets the light theme and the container the dark one, so a widget painted
    // from the wrong source shows a different colour. The dark theme is set before the dialog is
    // built.
    applyAppTheme(AppTheme::light());
    const AppTheme dark = AppTheme::dark();
    notifierOf(*container, appThemeProvider).set(dark);
    open(1000, {"Cash", "Card"});
    auto* header = dialog->findChild<QWidget*>(QStringLiteral("checkoutHeader"));
    QPushButton* chosen = nullptr;
    for (QPushButton* tile : dialog->findChildren<QPushButton*>(QStringLiteral("methodTile"))) {
        if (tile->property("selected").toBool()) chosen = tile;
    }
    ASSERT_TRUE(header && chosen);
    // The colours are compared as text, so a mismatch is readable in the test output.
    EXPECT_EQ(hex(pixelAt(header, QPoint(2, 2))), hex(dark.colorScheme.primaryContainer));
    EXPECT_EQ(hex(pixelAt(chosen, QPoint(8, chosen->height() / 2))),
              hex(dark.colorScheme.primaryContainer));
}

// Every part of the dialog, the customer row inside its scrolling body included, speaks the
// app's language.
TEST_F(CheckoutDialogTest, SpeaksTheAppsLanguageThroughout) {
    addBusiness();
    addProduct({.name = "Item", .priceMinor = 500});
    mount();
    // open() is not used here, because the language has to be put on the screen between mounting
    // it and building the dialog.
    new AppLocalizationsScope({QLocale(QStringLiteral("de"))}, screen.get());
    tapCard(QStringLiteral("Item"));
    const BusinessEntity b = *container->read(effectiveBusinessProvider);
    dialog = new CheckoutPaymentDialog(*container, b, {"Cash", "Card"}, cart(), screen.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QStringList texts;
    for (QLabel* label :
         dialog->findChild<QWidget*>(QStringLiteral("customerRow"))->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kunde"))) << texts.join('|').toStdString();
}

// The dialog sits centred over the window, 40 px from its sides and 24 px from its top and
// bottom at least, at most 480 wide.
TEST(CheckoutPlacement, CentredWithinTheWindowsMargins) {
    struct Case {
        QRect window, expected;
    };
    // The cases follow min(480, width - 80) by min(640, height - 48), centred and shifted by the
    // window's origin. For 700 x 900 at (100, 50) that is 480 x 640 at (100 + 110, 50 + 130). For
    // 500 x 400 both margins bind: 420 x 352 at (40, 24).
    const Case cases[] = {
        {QRect(0, 0, 1280, 720), QRect(400, 40, 480, 640)},
        {QRect(100, 50, 700, 900), QRect(210, 180, 480, 640)},
        {QRect(0, 0, 700, 600), QRect(110, 24, 480, 552)},
        {QRect(0, 0, 500, 400), QRect(40, 24, 420, 352)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckoutPaymentDialog::placementIn(c.window), c.expected)
            << c.window.width() << "x" << c.window.height();
    }
}

// A name longer than its line ends in an ellipsis; the line total beside it stays whole.
TEST_F(CartPanelTest, ALongLineNameEndsInAnEllipsisAndTheTotalStaysWhole) {
    addBusiness();
    const QString name =
        QStringLiteral("Extra large oat milk caramel macchiato with whipped cream");
    addProduct({.name = name, .priceMinor = 123456});
    // A narrow window leaves the line too little room for the long name.
    mount(800, 720);
    tapCard(name);
    QCoreApplication::processEvents();
    // The cast is unchecked, so the label of that name must really be an ElidedLabel. A missing
    // label stays null and is caught on the next line.
    auto* label = static_cast<ElidedLabel*>(named<QLabel>(panel(), "cartLineName"));
    ASSERT_TRUE(label);
    // text() keeps the whole name, while shownText() is what was cut to fit the line.
    EXPECT_EQ(label->text(), name);
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…")))
        << label->shownText().toStdString();
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->shownText()),
              label->contentsRect().width());
    QLabel* total = named<QLabel>(panel(), "cartLineTotal");
    EXPECT_EQ(total->text(), "$1,234.56");
    // The total must have at least the width of its text, so the name alone gives way when space
    // runs short.
    EXPECT_GE(total->width(), QFontMetrics(total->font()).horizontalAdvance(total->text()));
}
