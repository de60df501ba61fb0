/*
 * Drives the payment methods screen over a real payment_methods table and checks its tiles, its
 * stored rows and its notices. Each test starts with one business in place; rows come from direct
 * inserts or through the name dialog. Tiles and table are read separately, so a name that is shown
 * but not stored, or stored but not shown, still fails. Adding, renaming and removing finish some
 * time after the click, so a test first waits for the notice to change and then reads the result.
 */
#include "features/payments/presentation/payment_methods_screen.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

#include "backoffice_screen_fixture.h"
#include "features/payments/presentation/payment_method_name_dialog.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "ui/theme/app_style_roles.h"

namespace {

class PaymentMethodsScreenTest : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        addBusiness();
    }
    // Inserts straight into the table, past the screen's trimming and duplicate check, so a test
    // can store names such as " CASH " that the dialog would not keep as typed. A removed method
    // is a row with deleted_at set, not a missing row.
    void addMethod(const QString& name, int64_t sortOrder, bool removed = false) {
        exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order, "
                            "deleted_at) VALUES (?, ?, ?, ?, ?)"),
             {generateUuid(), business, name, sortOrder,
              removed ? SqliteValue(int64_t(1700000000)) : SqliteValue()});
    }
    PaymentMethodsScreen* open(int width = 1280) {
        return mount(new PaymentMethodsScreen(*container), width);
    }
    // Joins position and name, as in "1. Cash", so that one list comparison covers numbering,
    // order and displayed name together.
    QStringList shown(PaymentMethodsScreen* screen) {
        QStringList out;
        for (PaymentMethodTile* tile : screen->tiles()) {
            out << tile->positionText() + QStringLiteral(". ") + tile->nameText();
        }
        return out;
    }
    // Types `name` into the open name dialog and presses OK (or Cancel).
    void answerName(const QString& name, bool ok = true) {
        auto* d = dialog<PaymentMethodNameDialog>();
        // ASSERT_NE returns from this helper alone. A missing dialog fails the test, but the
        // calling test carries on with its next line.
        ASSERT_NE(d, nullptr);
        d->field()->setText(name);
        (ok ? d->okButton() : d->cancelButton())->click();
        settle();
    }
    // Reads the undeleted names from the table, not from the tiles. The ordered subquery feeds the
    // names to group_concat by sort_order, and since they are split again at '|', a test name must
    // not contain that character.
    QStringList stored() {
        const QString names = text(
            "SELECT group_concat(name, '|') FROM (SELECT name FROM payment_methods WHERE "
            "business_id = ? AND deleted_at IS NULL ORDER BY sort_order)",
            {business});
        return names.split(QLatin1Char('|'));
    }
};

TEST_F(PaymentMethodsScreenTest, OnlyAnAdministratorManagesPaymentMethods) {
    // Mounted before anyone signs in and kept for the whole test, so each later signIn has to
    // change a screen that is already open.
    auto* screen = open();
    EXPECT_EQ(shownText(screen, "paymentsRefusedText"),
              "Only administrators can change business and payment settings.");
    EXPECT_EQ(screen->page()->title(), "Payment methods");
    signIn(addStaff("Max", StaffRole::manager));
    EXPECT_EQ(shownText(screen, "paymentsRefusedText"),
              "Only administrators can change business and payment settings.");
    // The button exists for a manager too but is hidden, so visibility is what is checked.
    EXPECT_FALSE(screen->page()->floatingButton()->isVisible());
    signIn(addStaff("Ada", StaffRole::admin));
    EXPECT_EQ(shownText(screen, "paymentsRefusedText"), "");
    EXPECT_TRUE(screen->page()->floatingButton()->isVisible());
    EXPECT_EQ(screen->page()->floatingButton()->toolTip(), "Add payment method");
}

TEST_F(PaymentMethodsScreenTest, TilesNumberTheActiveMethodsAndLocalizeTheFixedNames) {
    // Sort orders 5, 9 and 7 are stored out of order, and the removed Voucher holds 8. Sorted, the
    // active ones are 5, 7, 9 and show as 1, 2, 3: the number is the place among active methods,
    // not the stored sort_order.
    addMethod(" CASH ", 5);
    addMethod("Mobile pay", 9);
    addMethod("card", 7);
    addMethod("Voucher", 8, /*removed=*/true);
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open();
    EXPECT_TRUE(screen->isWideLayout());
    EXPECT_EQ(shown(screen), QStringList({"1. Cash", "2. Card", "3. Mobile pay"}));
    // Wide, the list is a card like the side card beside it, not a plain sunken frame.
    auto role = [&] { return screen->listPanel()->property(kAppRoleProperty).toString(); };
    EXPECT_EQ(role(), "card");
    EXPECT_EQ(screen->listPanel()->frameShape(), QFrame::NoFrame);
    // The same panel is restyled on a resize, so the card role has to be taken off again while the
    // three tiles stay.
    resize(screen, 700);
    EXPECT_FALSE(screen->isWideLayout());
    EXPECT_EQ(role(), "");
    EXPECT_EQ(shown(screen).size(), 3);
}

// The name dialog ends in the app's action row: Cancel outlined and first, OK filled and last.
TEST_F(PaymentMethodsScreenTest, TheNameDialogEndsInTheSharedActionRow) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open();
    screen->page()->floatingButton()->click();
    pump();
    auto* d = dialog<PaymentMethodNameDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cancelButton()->property(kAppVariantProperty).toString(), "outlined");
    EXPECT_EQ(d->okButton()->property(kAppVariantProperty).toString(), "filled");
    EXPECT_LT(d->cancelButton()->x(), d->okButton()->x());
    // Enter in an empty name keeps the dialog open for one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("paymentMethodNameField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    // Zero is QDialog::Rejected, also the value before a dialog finishes, so Return has not
    // accepted it.
    EXPECT_EQ(d->result(), 0);
    d->reject();
}

TEST_F(PaymentMethodsScreenTest, AddingRenamingAndRemovingGoThroughTheirDialogs) {
    addMethod("Cash", 0);
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open();

    screen->page()->floatingButton()->click();
    pump();
    answerName("   ");  // blank: the dialog stays, silent
    ASSERT_NE(dialog<PaymentMethodNameDialog>(), nullptr);
    answerName("  Mobile pay  ");
    EXPECT_EQ(dialog<PaymentMethodNameDialog>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Payment method added"; }));
    EXPECT_EQ(stored(), QStringList({"Cash", "Mobile pay"}));

    // This is the screen's addMethod, which opens the dialog, not the fixture's helper of the same
    // name, which inserts a row.
    screen->addMethod();
    pump();
    // Trimmed and compared without regard to case, this is the stored "Cash".
    answerName(" cash ");
    // "Payment method added" may still be showing, so the wait is for a notice that does not start
    // with "Payment". The refusal starts with "A payment" and ends it.
    ASSERT_TRUE(pumpUntil([&] { return !notice().startsWith("Payment"); }));
    EXPECT_EQ(notice(), "A payment method with this name already exists.");

    screen->addMethod();
    pump();
    answerName("Cheque", /*ok=*/false);
    // Still Cash and Mobile pay: neither the duplicate nor the cancelled Cheque left a row.
    EXPECT_EQ(stored().size(), 2);

    // Renaming starts from the stored name.
    screen->tiles()[0]->renameButton()->click();
    pump();
    EXPECT_EQ(dialog<PaymentMethodNameDialog>()->field()->text(), "Cash");
    answerName("Cash box");
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Saved"; }));
    EXPECT_EQ(stored(), QStringList({"Cash box", "Mobile pay"}));

    screen->tiles()[1]->removeButton()->click();
    pump();
    EXPECT_EQ(answerConfirmation(false),
              "\"Mobile pay\" will no longer appear at checkout. Past sales that used this label "
              "are unchanged.");
    EXPECT_EQ(stored().size(), 2);
    screen->tiles()[1]->removeButton()->click();
    pump();
    answerConfirmation(true);
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Payment method removed"; }));
    EXPECT_EQ(shown(screen), QStringList({"1. Cash box"}));

    // The last one stays.
    screen->tiles()[0]->removeButton()->click();
    pump();
    answerConfirmation(true);
    // The notice of the previous removal is still up. Waiting for a change, not for the expected
    // words, lets the next line report a wrong message.
    ASSERT_TRUE(pumpUntil([&] { return notice() != "Payment method removed"; }));
    EXPECT_EQ(notice(), "Keep at least one payment method.");
    EXPECT_EQ(shown(screen), QStringList({"1. Cash box"}));
}

TEST_F(PaymentMethodsScreenTest, WithoutMethodsTheEmptyStateShows) {
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(700);
    EXPECT_EQ(shownText(screen, "paymentsEmptyTitle"), "No payment methods");
    EXPECT_TRUE(screen->tiles().isEmpty());
}

}  // namespace
