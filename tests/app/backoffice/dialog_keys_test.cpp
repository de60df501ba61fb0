/*
 * Checks what the Enter key does in dialogs: it must confirm input that is acceptable and leave
 * the dialog open when the input is refused. Both tests run a table of cases through the same
 * steps: open the dialog, type into its fields, press Enter, then look at the outcome. The outcome
 * is read from table counts or from answers that callbacks store, together with a flag raised by
 * the dialog's rejected signal. Cases share one window and one database, so each dialog has to be
 * gone before the next one opens.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "backoffice_screen_fixture.h"
#include "features/customers/presentation/customer_form_sheet.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/payments/presentation/payment_method_name_dialog.h"
#include "features/sales/presentation/history/clear_balance_dialog.h"
#include "features/sales/presentation/history/order_item_quantity_dialog.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The dialogs the app opens over a form, driven as a keyboard user does: a click into each
// field, the text typed over what it held, and Enter in the last one.
class DialogKeysTest : public BackofficeScreenFixture {
protected:
    // The empty widget gives the dialogs a window to open over. Ada is the one staff row at the
    // start, and the counts of staff_users below build on that.
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        addBusiness();
        signIn(addStaff("Ada", StaffRole::admin));
        mount(new QWidget, 1280, 800);
    }

    // One dialog and the input for it. The refusal test leaves confirmed empty and must not call
    // it, since calling an empty std::function throws.
    struct Case {
        const char* name;
        // Opens the dialog over the window and hands back where its answer lands.
        std::function<QDialog*()> open;
        // Object names of the fields with the text for each, in typing order; the last entry is
        // where Enter is pressed.
        std::vector<std::pair<const char*, QString>> typed;
        // What the confirm button does with that input has happened.
        std::function<bool()> confirmed;
    };

    // The topmost dialog shown, once it is up.
    QDialog* shownDialog() {
        // Some of the openers do not hand back their dialog, so it is looked up until it appears.
        // After 20 seconds this records a failure and returns null, which the tests check before
        // they go on.
        QDialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                found = dialog<QDialog>();
                return found != nullptr;
            },
            20000));
        return found;
    }

    // Types into the fields as a person does and presses Enter in the last one. Answers
    // whether the dialog was rejected meanwhile.
    void typeAndEnter(QDialog* d, const Case& c, const std::shared_ptr<bool>& rejected) {
        // The flag is shared by value with the connection, so it stays valid however long the
        // dialog lives.
        QObject::connect(d, &QDialog::rejected, d, [rejected] { *rejected = true; });
        QApplication::setActiveWindow(d);
        // Keyboard focus depends on the window being active; without this wait the focus check
        // after the click could fail. The assertions in this helper end the helper alone, not the
        // test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d, 20000));
        for (const auto& [name, text] : c.typed) {
            auto* field = d->findChild<QLineEdit*>(QLatin1String(name));
            ASSERT_NE(field, nullptr) << name;
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), field) << name;
            // Selecting the old text first makes the typing replace it. A field that opened with
            // "2" would otherwise end up as something like "23" instead of "3".
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, text);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Enter goes to whatever holds the focus, as a real key press would, rather than to a
        // field picked by name.
        QTest::keyClick(focus, Qt::Key_Return);
    }

    // The add dialog, from the staff page's own action.
    QDialog* openAddStaff() {
        // The window is the parent and so owns the screen; it stays there after the dialog has
        // closed.
        auto* staff = new StaffManagementScreen(*container, window.get());
        staff->setGeometry(window->rect());
        staff->show();
        settle();
        staff->showAddDialog(business);
        return shownDialog();
    }
    // A table name cannot be bound as a query parameter, so it is put into the text. Pass literals
    // only.
    int64_t count(const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
    AppTheme theme() { return container->read(appThemeProvider); }

    // Answers land here from callbacks that may run after the opener has returned. They start
    // empty, and an empty optional equals no value, so a case is not confirmed before its callback
    // has run.
    std::optional<QString> answeredName;
    std::optional<int64_t> answeredQuantity;
    std::optional<double> answeredAmount;
};

TEST_F(DialogKeysTest, EnterInTheLastFieldDoesWhatTheConfirmButtonDoes) {
    // The staff case waits for a count of 2, Ada plus the new member, while customers and expenses
    // start from none and wait for 1.
    const std::vector<Case> cases{
        {"add staff",
         [this] { return openAddStaff(); },
         {{"staffNameField", QStringLiteral("Jane Smith")},
          {"staffPinField", QStringLiteral("4321")},
          {"staffConfirmPinField", QStringLiteral("4321")}},
         [this] { return count("staff_users") == 2; }},
        {"add customer",
         [this]() -> QDialog* {
             return openCustomerFormSheet(*container, business, std::nullopt, window.get());
         },
         {{"customerNameField", QStringLiteral("Ola Bello")},
          {"customerPhoneField", QStringLiteral("0801234")},
          {"customerEmailField", QStringLiteral("ola@example.com")}},
         [this] { return count("customers") == 1; }},
        {"add expense",
         [this] {
             (void)showAddEditExpenseDialog(window.get(), *container, business,
                                            QStringLiteral("USD"));
             return shownDialog();
         },
         {{"expenseAmountField", QStringLiteral("12.50")}},
         [this] { return count("expenses") == 1; }},
        {"payment method name",
         [this]() -> QDialog* {
             return askPaymentMethodName(
                 theme(), window.get(), QStringLiteral("Add"), QString(),
                 [this](std::optional<QString> name) { answeredName = name; });
         },
         {{"paymentMethodNameField", QStringLiteral("Mobile money")}},
         [this] { return answeredName == QStringLiteral("Mobile money"); }},
        {"placed item quantity",
         [this] {
             askOrderItemQuantity(theme(), window.get(), 2, true,
                                  [this](std::optional<int64_t> q) { answeredQuantity = q; });
             return shownDialog();
         },
         {{"orderItemQuantityField", QStringLiteral("3")}},
         [this] { return answeredQuantity == 3; }},
        {"balance line amount",
         [this] {
             askBalanceAmount(theme(), window.get(), 0,
                              [this](std::optional<double> a) { answeredAmount = a; });
             return shownDialog();
         },
         {{"balanceAmountField", QStringLiteral("2.50")}},
         [this] { return answeredAmount == 2.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog may delete itself on closing, so it is held by a guarded pointer that turns
        // null.
        QPointer<QDialog> d = c.open();
        ASSERT_NE(d, nullptr);
        auto rejected = std::make_shared<bool>(false);
        typeAndEnter(d, c, rejected);
        // Saving may finish well after the key press, hence the wait. On failure the notice shown
        // to the user is printed, which tells why the input was refused.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.confirmed(); }, 20000))
            << notice().toStdString();
        EXPECT_FALSE(*rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d == nullptr || !d->isVisible(); }, 20000));
        // A dialog left open would be found by the next case in place of its own.
        if (d) d->close();
        settle();
    }
}

// Enter with input that the confirm button turns down keeps the dialog open, as a click on it
// does: it never falls to Cancel or to another button of the dialog.
TEST_F(DialogKeysTest, EnterWithRefusedInputKeepsTheDialogOpen) {
    // Set by the callbacks of the quantity and amount cases, where any answer at all is a failure.
    // It is cleared before each case.
    bool answered = false;
    const std::vector<Case> cases{
        {"add staff, PINs that differ",
         [this] { return openAddStaff(); },
         {{"staffNameField", QStringLiteral("Jane Smith")},
          {"staffPinField", QStringLiteral("4321")},
          {"staffConfirmPinField", QStringLiteral("4322")}},
         {}},
        {"placed item quantity of 0",
         [this, &answered] {
             askOrderItemQuantity(theme(), window.get(), 2, true,
                                  [&answered](std::optional<int64_t>) { answered = true; });
             return shownDialog();
         },
         {{"orderItemQuantityField", QStringLiteral("0")}},
         {}},
        {"balance line amount that does not read",
         [this, &answered] {
             askBalanceAmount(theme(), window.get(), 4,
                              [&answered](std::optional<double>) { answered = true; });
             return shownDialog();
         },
         {{"balanceAmountField", QStringLiteral(".")}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answered = false;
        QPointer<QDialog> d = c.open();
        ASSERT_NE(d, nullptr);
        auto rejected = std::make_shared<bool>(false);
        typeAndEnter(d, c, rejected);
        settle();
        // Something that must not happen cannot be waited for, so a late close or answer gets a
        // further 200 ms to show itself before the checks.
        QTest::qWait(200);
        EXPECT_TRUE(d != nullptr && d->isVisible());
        EXPECT_FALSE(*rejected);
        EXPECT_FALSE(answered);
        // Still just Ada: the differing PINs 4321 and 4322 added nobody.
        EXPECT_EQ(count("staff_users"), 1);
        // Rejecting raises the flag as well, so it has to come after the flag was checked.
        if (d) d->reject();
        settle();
    }
}

}  // namespace
