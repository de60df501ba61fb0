/*
 * Exercises the customers list and its form sheet from the user's side, then looks at the database
 * to see what was really written. A test seeds rows by SQL, mounts the screen, clicks tiles,
 * buttons or the sheet, and compares the result with widget texts and with queries. The business
 * has to be added before customers, because the seeded rows carry its id. Loading and saving do
 * not finish within the click, so the tests pump events or wait on a condition before they assert.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

#include "backoffice_screen_fixture.h"
#include "features/customers/presentation/customer_form_sheet.h"
#include "features/customers/presentation/customers_list_screen.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"

namespace {

class CustomersScreenTest : public BackofficeScreenFixture {
protected:
    // Writes the row directly, past the form and its checks. The creation time is a fixed
    // 1600000000, so a later test can tell whether an edit changed it.
    QString addCustomer(const QString& name, bool walkIn = false) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO customers (id, business_id, name, is_walk_in, created_at) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {id, business, name, int64_t(walkIn), int64_t(1600000000)});
        return id;
    }
    CustomersListScreen* open(int width = 1000) {
        return mount(new CustomersListScreen(*container), width);
    }
    // Reads the names from the tiles that exist, in tile order. For a long list that is the part
    // in sight, not the whole table.
    QStringList names(CustomersListScreen* screen) {
        QStringList out;
        for (CustomerTile* tile : screen->tiles()) out << tile->nameText();
        return out;
    }
    // Saves and returns the form sheet that is still open afterwards: the same pointer when the
    // input was refused, null when the save closed it. The guarded pointer is needed because the
    // sheet may be deleted during the wait, and the wait ends either on that or once saving is
    // over.
    CustomerFormSheet* submit(CustomerFormSheet* sheet) {
        QPointer<CustomerFormSheet> open(sheet);
        sheet->submitButton()->click();
        EXPECT_TRUE(pumpUntil([&] { return !open || !open->isSaving(); }));
        settle();
        return dialog<CustomerFormSheet>();
    }
};

TEST_F(CustomersScreenTest, WithoutABusinessNothingIsListed) {
    auto* screen = open();
    EXPECT_EQ(shownText(screen, "customersNoBusinessText"), "No business selected.");
}

TEST_F(CustomersScreenTest, TheWalkInCustomerLeadsAndCannotBeChanged) {
    addBusiness();
    // Inserted in neither the expected order nor its reverse, so the order asserted below cannot
    // come from insertion. The lower-case "zoe" shares the list with a capitalised name.
    addCustomer("zoe");
    addCustomer("Walk-In Customer", true);
    addCustomer("Amina");
    signIn(addStaff("Cara", StaffRole::cashier));  // any role that reaches the page
    auto* screen = open();
    EXPECT_EQ(screen->page()->title(), "Customers");
    EXPECT_EQ(names(screen), QStringList({"Walk-In Customer", "Amina", "zoe"}));
    CustomerTile* walkIn = screen->tiles()[0];
    EXPECT_TRUE(walkIn->badge()->isVisibleTo(walkIn));
    EXPECT_EQ(walkIn->badge()->text(), "Default");
    EXPECT_FALSE(walkIn->editButton()->isVisibleTo(walkIn));
    EXPECT_FALSE(walkIn->deleteButton()->isVisibleTo(walkIn));
    // The same click is made on Amina's tile below, where it does open the form, so the null
    // result here is due to the walk-in customer and not to a click that missed.
    QTest::mouseClick(walkIn, Qt::LeftButton);
    pump();
    EXPECT_EQ(dialog<CustomerFormSheet>(), nullptr);
    EXPECT_FALSE(screen->tiles()[1]->badge()->isVisibleTo(screen->tiles()[1]));

    QTest::mouseClick(screen->tiles()[1], Qt::LeftButton);
    pump();
    ASSERT_NE(dialog<CustomerFormSheet>(), nullptr);
    EXPECT_EQ(dialog<CustomerFormSheet>()->nameField()->text(), "Amina");
}

TEST_F(CustomersScreenTest, AThousandsLongListMakesTilesOnlyForTheCustomersInSight) {
    addBusiness();
    // One statement generates 3000 rows. The numbers are padded to four digits so that sorting by
    // name matches counting: 7 becomes "Customer 0007" and comes before "Customer 0010".
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO customers (id, business_id, name, is_walk_in, created_at) "
             "SELECT printf('c-%05d', i), ?, printf('Customer %04d', i), 0, 1600000000 FROM n"),
         {business});
    auto* screen = open();
    ASSERT_TRUE(pumpUntil([&] { return !screen->tiles().isEmpty(); }, 60000));
    EXPECT_EQ(names(screen).first(), "Customer 0001");
    // The bound of 60 lies far below 3000 rows, so one widget per row would fail. It is checked
    // again after the scroll, which would catch tiles piling up along the way.
    EXPECT_LT(screen->list()->madeWidgets(), 60);
    // Rows count from zero, so 2999 is "Customer 3000".
    screen->list()->scrollToRow(2999);
    settle();
    EXPECT_EQ(names(screen).last(), "Customer 3000");
    EXPECT_LT(screen->list()->madeWidgets(), 60);
    // A tile shown after a long scroll must open the customer it displays, not one that was in its
    // place earlier.
    QTest::mouseClick(screen->tiles().last(), Qt::LeftButton);
    pump();
    ASSERT_NE(dialog<CustomerFormSheet>(), nullptr);
    EXPECT_EQ(dialog<CustomerFormSheet>()->nameField()->text(), "Customer 3000");
}

// The note box holds two whole lines, Latin or Arabic, without a scroll bar.
TEST_F(CustomersScreenTest, TheNoteShowsTwoLinesWithoutScrolling) {
    addBusiness();
    auto* screen = open();
    screen->page()->floatingButton()->click();
    pump();
    CustomerFormSheet* sheet = dialog<CustomerFormSheet>();
    ASSERT_NE(sheet, nullptr);
    QPlainTextEdit* note = sheet->noteField();
    // Both texts have exactly two lines. They are tried in two scripts because the font used for a
    // script can change the height of a line.
    for (const char* text : {"Pays on Fridays\nPrefers tea", "يدفع يوم الجمعة\nيفضّل الشاي"}) {
        SCOPED_TRACE(text);
        note->setPlainText(QString::fromUtf8(text));
        pump();
        // A maximum of 0 means the scroll bar has nowhere to go, so the whole text fits.
        EXPECT_EQ(note->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(note->viewport()->height(), 2 * note->fontMetrics().lineSpacing());
    }
}

TEST_F(CustomersScreenTest, AddingTrimsAndRequiresOnlyAName) {
    addBusiness();
    addCustomer("Walk-In Customer", true);
    auto* screen = open();
    screen->page()->floatingButton()->click();
    pump();
    CustomerFormSheet* sheet = dialog<CustomerFormSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->nameField()->setText("   ");
    sheet->phoneField()->setText("  ");
    // Getting the same pointer back proves the sheet stayed open, which is what allows the fields
    // to be filled again below.
    EXPECT_EQ(submit(sheet), sheet);
    EXPECT_TRUE(sheet->nameError()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->nameError()->text(), "Name is required");
    // The one row is the seeded walk-in customer.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers"), 1);

    sheet->nameField()->setText("  Bola Ade ");
    // An address without an at sign is accepted and just trimmed, since the name is the one field
    // that is required.
    sheet->emailField()->setText(" no-at-sign ");
    sheet->noteField()->setPlainText("   ");
    EXPECT_EQ(submit(sheet), nullptr);
    EXPECT_EQ(notice(), "");  // a save closes without a notice
    EXPECT_EQ(names(screen), QStringList({"Walk-In Customer", "Bola Ade"}));
    EXPECT_EQ(text("SELECT email FROM customers WHERE name = 'Bola Ade'"), "no-at-sign");
    // The phone field still holds the two blanks typed before the refused attempt. Blank input is
    // stored as NULL, not as an empty string.
    EXPECT_EQ(text("SELECT phone FROM customers WHERE name = 'Bola Ade'"), "<null>");
    EXPECT_EQ(text("SELECT note FROM customers WHERE name = 'Bola Ade'"), "<null>");
    EXPECT_EQ(scalar("SELECT is_walk_in FROM customers WHERE name = 'Bola Ade'"), 0);
}

TEST_F(CustomersScreenTest, EditingKeepsTheCreationTime) {
    addBusiness();
    const QString id = addCustomer("Amina");
    auto* screen = open();
    screen->tiles()[0]->editButton()->click();
    pump();
    CustomerFormSheet* sheet = dialog<CustomerFormSheet>();
    sheet->nameField()->setText("Amina Diallo");
    sheet->phoneField()->setText(" 555-0199 ");
    EXPECT_EQ(submit(sheet), nullptr);
    EXPECT_EQ(text("SELECT name FROM customers WHERE id = ?", {id}), "Amina Diallo");
    EXPECT_EQ(text("SELECT phone FROM customers WHERE id = ?", {id}), "555-0199");
    EXPECT_EQ(scalar("SELECT created_at FROM customers WHERE id = ?", {id}), 1600000000);
    // Without an email or a note the tile has a single detail line, the trimmed phone number.
    EXPECT_EQ(screen->tiles()[0]->detailLines(), QStringList({"555-0199"}));
}

TEST_F(CustomersScreenTest, DeletingAsksAndLeavesTheSalesAlone) {
    addBusiness();
    addCustomer("Walk-In Customer", true);
    const QString id = addCustomer("Amina");
    // A sale that points at Amina, to be compared after she is deleted.
    exec(QStringLiteral("INSERT INTO sales (id, business_id, customer_id, total_amount, "
                        "final_amount, payment_method, created_at, device_id, device_code, "
                        "device_sequence, sale_number) VALUES (?, ?, ?, 500, 500, 'Cash', "
                        "1700000000, 'device-1', 'T1', 1, 'TM-T1-00001')"),
         {generateUuid(), business, id});
    auto* screen = open();
    // Index 1 is Amina, because the walk-in customer takes index 0.
    screen->tiles()[1]->deleteButton()->click();
    pump();
    // Answering no returns the question's text for the comparison and must leave both customers in
    // place.
    EXPECT_EQ(answerConfirmation(false),
              "Remove \"Amina\" from your customer list? Past sales linked to this customer "
              "will not be affected.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers"), 2);

    screen->tiles()[1]->deleteButton()->click();
    pump();
    answerConfirmation(true);
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Amina removed"; }));
    EXPECT_EQ(names(screen), QStringList({"Walk-In Customer"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers WHERE id = ?", {id}), 0);
    // The row itself is gone, so a tombstone with its id and table name is what records the
    // deletion.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sync_tombstones WHERE target_row_id = ? AND "
                     "target_table = 'customers'",
                     {id}),
              1);
    // The sale keeps the id of the deleted customer; it is neither cleared nor removed with the
    // customer.
    EXPECT_EQ(text("SELECT customer_id FROM sales"), id);
}

TEST_F(CustomersScreenTest, WithNoCustomerTheEmptyStateOffersTheFirst) {
    addBusiness();
    auto* screen = open(600);
    EXPECT_EQ(shownText(screen, "customersEmptyTitle"), "No customers yet");
    screen->emptyAddButton()->click();
    pump();
    ASSERT_NE(dialog<CustomerFormSheet>(), nullptr);
    EXPECT_EQ(dialog<CustomerFormSheet>()->submitButton()->text(), "Add customer");
}

// The sheet is left unsaved three ways a touch or mouse user expects: Cancel, the close button
// and a tap beside it; nothing is written.
TEST_F(CustomersScreenTest, TheSheetLeavesByCancelCloseOrATapBeside) {
    addBusiness();
    addCustomer("Walk-In Customer", true);
    auto* screen = open();
    const int before = int(scalar("SELECT COUNT(*) FROM customers"));
    const std::function<void(CustomerFormSheet*)> ways[] = {
        [](CustomerFormSheet* sheet) { sheet->cancelButton()->click(); },
        [](CustomerFormSheet* sheet) { sheet->closeButton()->click(); },
        [this](CustomerFormSheet*) {
            QWidget* cover = window->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
            // A failed assertion here leaves just this lambda, and the loop below carries on with
            // its wait.
            ASSERT_NE(cover, nullptr);
            QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
        },
    };
    for (const auto& leave : ways) {
        screen->page()->floatingButton()->click();
        pump();
        // Leaving may delete the sheet or merely hide it, so the wait below accepts either, and
        // the guarded pointer makes the null test valid.
        QPointer<CustomerFormSheet> sheet = dialog<CustomerFormSheet>();
        ASSERT_NE(sheet, nullptr);
        // With a valid name in the field, an accidental save would succeed and show up in the
        // count at the end.
        sheet->nameField()->setText("Not kept");
        leave(sheet);
        EXPECT_TRUE(pumpUntil([&] { return sheet.isNull() || !sheet->isVisible(); }));
        settle();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers"), before);
    EXPECT_EQ(dialog<CustomerFormSheet>(), nullptr);
}

}  // namespace
