/*
 * Runs whole sales through the register screen, from the start of checkout to the stored rows, the
 * receipt and the notice the cashier reads, and also through the ways a sale can stop early. The
 * usual path is to seed a business and products, mount the screen, tap products into the cart,
 * start the checkout, click inside its dialog, and then compare the cart, the notice and the
 * tables. The checkout answers asynchronously, so the tests wait for a widget or a state before
 * they look at the outcome. A new checkout is started only after the last one has stopped running,
 * except where the overlap itself is tested. Amounts are major units in the dialog and minor units
 * in the tables, so 4.25 on screen is 425 in the sales table.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include "core/diagnostics/crash_logger.h"
#include "features/sales/presentation/register/amount_input_dialog.h"
#include "features/sales/presentation/register/cart_panel.h"
#include "features/sales/presentation/register/checkout_payment_dialog.h"
#include "features/sales/presentation/register/complete_pos_sale.h"
#include "features/sales/presentation/register/customer_selection.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "register_fixture.h"
#include "support/database_fixture.h"
#include "support/ui/receipt_sheet_rows.h"

namespace {

// Helpers that wait for the checkout's widgets to appear. A wait that runs out is recorded as a
// failure but does not end the test, and the helper then returns null, so a test asserts the
// pointer before it goes on using it.
class SaleRoadTest : public RegisterFixture {
protected:
    // Starts the checkout by calling the screen directly, then polls until the dialog exists,
    // because the dialog opens only after the database has been read. It is meant for checkouts
    // that get that far; a test that expects a refusal before the dialog calls startCheckout
    // itself.
    CheckoutPaymentDialog* pressCheckout() {
        screen->startCheckout();
        CheckoutPaymentDialog* dialog = nullptr;
        // The condition assigns as it tests, so the pointer found by the last poll is the one
        // returned.
        EXPECT_TRUE(pumpUntil(
            [&] { return (dialog = screen->findChild<CheckoutPaymentDialog*>()) != nullptr; }));
        return dialog;
    }
    template <class W>
    W* child(QWidget* parent, const char* name) {
        // The search goes through all descendants of the parent and needs both the type and the
        // object name to match, so W must have its own meta-object.
        W* w = nullptr;
        EXPECT_TRUE(
            pumpUntil([&] { return (w = parent->findChild<W*>(QLatin1String(name))) != nullptr; }));
        return w;
    }
    // The sheet has no meta-object of its own, so it is found by name.
    SaleReceiptSheet* receiptSheet() {
        // The cast is unchecked and rests on the name alone, so no other kind of widget under the
        // screen may be called receiptSheet. A null result passes through the cast unchanged,
        // which lets callers poll for the sheet or expect its absence.
        return static_cast<SaleReceiptSheet*>(
            screen->findChild<QWidget*>(QStringLiteral("receiptSheet")));
    }
    SaleReceiptSheet* waitForReceipt() {
        SaleReceiptSheet* sheet = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (sheet = receiptSheet()) != nullptr; }));
        return sheet;
    }
    // Types an amount into the open amount dialog and confirms it. The search starts from the
    // host's window, so the dialog need not be a child of the host. ASSERT_TRUE leaves only this
    // function, and that is why it returns void; the caller then carries on and has to check the
    // effect itself.
    void enterAmount(QWidget* host, const QString& text) {
        AmountInputDialog* dialog = nullptr;
        EXPECT_TRUE(pumpUntil(
            [&] { return (dialog = host->window()->findChild<AmountInputDialog*>()) != nullptr; }));
        ASSERT_TRUE(dialog);
        dialog->field()->setText(text);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("amountOkButton")),
                          Qt::LeftButton);
    }
    // Reads a single text value. std::get throws when the value is not a string, so a NULL or
    // numeric column ends the test with an exception instead of comparing as an empty text.
    QString text(const QString& sql, std::vector<SqliteValue> args = {}) {
        return run(
            [sql, args](DbSession& s) { return std::get<QString>(s.selectValue(sql, args)); });
    }
};

}  // namespace

TEST_F(SaleRoadTest, RingsUpAScannedAndATappedProductPaidSplitBetweenCashAndCard) {
    addBusiness();
    addPaymentMethods({"Cash", "Card"});
    // Cola at 250 and Chips at 175 make the total of 425 that the rest of the test splits, stores
    // and prints.
    const QString cola =
        addProduct({.name = "Cola", .priceMinor = 250, .stock = 10, .barcode = "4001"});
    const QString chips = addProduct({.name = "Chips", .priceMinor = 175, .stock = 5});
    mount(1280, 720);

    typeLikeReader(QStringLiteral("4001"));
    EXPECT_EQ(cart().lines().size(), 1u);
    // The cart line is expected as soon as the scan ends, while the emptying of the search field
    // is waited for. The field must be empty before the tap, or the scanned code could still be
    // filtering the products.
    ASSERT_TRUE(pumpUntil([&] { return screen->searchField()->text().isEmpty(); }));
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    tapCard(QStringLiteral("Chips"));
    ASSERT_EQ(cart().lines().size(), 2u);

    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    EXPECT_DOUBLE_EQ(dialog->total(), 4.25);
    EXPECT_EQ(dialog->selectedMethod(), "Cash")
        << "the first method: only exactly \"cash\" is preferred";
    QTest::mouseClick(child<QCheckBox>(dialog, "splitToggleSwitch"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isSplitEnabled());
    // Half of 4.25 is 2.125, so the first split takes 2.13 and the second the remaining 2.12.
    // Together they give exactly 4.25; rounding both halves up would charge one cent too much.
    EXPECT_EQ(dialog->splits()[0], (CartPaymentSplit{"Cash", 2.13}));
    EXPECT_EQ(dialog->splits()[1], (CartPaymentSplit{"Card", 2.12}));
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);

    SaleReceiptSheet* receipt = waitForReceipt();
    ASSERT_TRUE(receipt);
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 1);
    // Without a WHERE clause this relies on the sale being the only one, as the count just before
    // it checks.
    const QString saleId = text("SELECT id FROM sales");
    EXPECT_EQ(scalar("SELECT final_amount FROM sales"), 425);
    EXPECT_EQ(scalar("SELECT paid_amount FROM sales"), 425);
    EXPECT_EQ(text("SELECT payment_status FROM sales"), "paid");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?", {saleId}), 2);
    EXPECT_EQ(scalar("SELECT SUM(quantity) FROM sale_items WHERE sale_id = ?", {saleId}), 2);
    EXPECT_EQ(scalar("SELECT amount FROM sale_payment_splits WHERE method_name = 'Cash'"), 213);
    EXPECT_EQ(scalar("SELECT amount FROM sale_payment_splits WHERE method_name = 'Card'"), 212);
    // One adjustment per product sold: Cola goes from 10 to 9 and Chips from 5 to 4.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = 'pos_sale'"), 2);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {cola}), 9);
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ?", {chips}), 4);
    // The receipt is the stored sale's: its items, its splits in id order.
    EXPECT_EQ(receiptItemRows(receipt),
              (QStringList{"Cola | 1 × $2.50 | $2.50", "Chips | 1 × $1.75 | $1.75"}));
    QStringList splits;
    // The expected payment rows are built from the table in id order instead of being written out,
    // so the comparison holds whichever split has the lower id.
    for (const ResultRow& row : run([](DbSession& s) {
             return s.select(
                 "SELECT method_name, amount FROM "
                 "sale_payment_splits ORDER BY id");
         })) {
        // Anything other than 213 is written as $2.12, which is enough because both stored amounts
        // were checked above.
        splits << std::get<QString>(*row.find("method_name")) +
                      (std::get<int64_t>(*row.find("amount")) == 213 ? " $2.13" : " $2.12");
    }
    EXPECT_EQ(receiptPaymentRows(receipt), splits);
    receipt->close();
}

TEST_F(SaleRoadTest, CompletesACreditSaleWithPartPaidForANamedCustomer) {
    addBusiness({.allowCredit = true});
    addPaymentMethods({"Cash", "Card"});
    addCustomer(QStringLiteral("Walk-In Customer"), true);
    const QString alice = addCustomer(QStringLiteral("Alice"), false, QStringLiteral("555-0101"));
    addProduct({.name = "Table", .priceMinor = 10000, .stock = 3});
    mount(1280, 720);
    tapCard(QStringLiteral("Table"));

    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    // The picker's entries are collected once further down, without a wait, so the customers must
    // have loaded before the toggle opens the picker.
    ASSERT_TRUE(pumpUntil(
        [&] { return container->read(customersForBusinessProvider(business)).hasValue(); }));
    QTest::mouseClick(child<QCheckBox>(dialog, "creditToggleSwitch"), Qt::LeftButton);
    CustomerPickerSheet* picker = child<CustomerPickerSheet>(dialog->window(), "customerPicker");
    ASSERT_TRUE(picker);
    EXPECT_FALSE(dialog->isCreditSale()) << "not before a named customer is picked";
    // The entry is chosen by its customerId property, so the test does not depend on how a
    // customer is worded or sorted in the list.
    for (QPushButton* entry : picker->findChildren<QPushButton*>(QStringLiteral("customerEntry"))) {
        if (entry->property("customerId").toString() == alice)
            QTest::mouseClick(entry, Qt::LeftButton);
    }
    ASSERT_TRUE(pumpUntil([&] { return dialog->isCreditSale(); }));
    ASSERT_TRUE(dialog->isCreditSale());
    QTest::mouseClick(child<QPushButton>(dialog, "creditPaidEdit"), Qt::LeftButton);
    // The amount is in major units: 40 of the 100.00 total is stored as 4000 paid and leaves 6000
    // as the balance.
    enterAmount(dialog, QStringLiteral("40"));
    ASSERT_TRUE(pumpUntil([&] { return dialog->paidAmount() == 40; }));
    EXPECT_EQ(child<QLabel>(dialog, "creditStatusChip")->text(), "Partial");
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);

    ASSERT_TRUE(waitForReceipt());
    EXPECT_EQ(scalar("SELECT paid_amount FROM sales"), 4000);
    EXPECT_EQ(scalar("SELECT balance_amount FROM sales"), 6000);
    EXPECT_EQ(text("SELECT payment_status FROM sales"), "partial");
    EXPECT_EQ(text("SELECT customer_id FROM sales"), alice);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_payment_splits"), 1)
        << "the unpaid part is no payment";
    // No method was chosen in the dialog, so the part payment goes to the first one of the
    // business.
    EXPECT_EQ(text("SELECT method_name FROM sale_payment_splits"), "Cash");
    EXPECT_TRUE(cart().isEmpty());
}

TEST_F(SaleRoadTest, AFailureAfterTheSaleIsStoredClearsTheCartAndNeverStoresItTwice) {
    addBusiness();
    addProduct({.name = "Cola", .priceMinor = 250});
    // The stored items cannot be read back: an integer column holding text.
    run([](DbSession& s) {
        // The trigger runs as part of the insert, and SQLite keeps 'many' as text because it
        // cannot be converted to an integer. Storing the sale therefore succeeds, and the failure
        // comes only when its items are read for the receipt.
        s.execute(
            "CREATE TRIGGER unreadable AFTER INSERT ON sale_items BEGIN "
            "UPDATE sale_items SET quantity = 'many' WHERE id = NEW.id; END");
    });
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);

    ASSERT_TRUE(pumpUntil([&] { return !noticeIn(screen.get()).isEmpty(); }));
    EXPECT_EQ(noticeIn(screen.get()),
              "Sale saved. The receipt can be printed from the sales history.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_FALSE(receiptSheet());
    // A start during a running checkout opens nothing either, so without this wait the next check
    // would pass for the wrong reason and say nothing about the empty cart.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isCheckoutRunning(); }));
    screen->startCheckout();
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->findChild<CheckoutPaymentDialog*>()) << "an empty cart has nothing to pay";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(SaleRoadTest, ASecondPressWhileTheRoadRunsOpensNothing) {
    addBusiness();
    addProduct({.name = "Cola", .priceMinor = 250});
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    // Pressed while the first dialog is still open, so the first checkout is certainly running.
    screen->startCheckout();
    // A second road would have read the database before opening its dialog.
    settle(*db);
    EXPECT_EQ(screen->findChildren<CheckoutPaymentDialog*>().size(), 1);
    QTest::mouseClick(child<QToolButton>(dialog, "checkoutClose"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isCheckoutRunning(); }));
    EXPECT_EQ(cart().lines().size(), 1u) << "a dismissed dialog leaves the cart";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_TRUE(noticeIn(screen.get()).isEmpty());
}

TEST_F(SaleRoadTest, StockPreCheckStopsBeforeTheDialog) {
    addBusiness({.blockOutOfStock = true});
    const QString lamp = addProduct({.name = "Lamp", .priceMinor = 500, .stock = 3});
    const QString gone = addProduct({.name = "Gone", .priceMinor = 100, .stock = 3});
    // A service with no stock at all, in the cart beside Lamp; the notice expected below names
    // only Lamp, so the service must not be what stops the sale.
    addProduct({.name = "Repair", .priceMinor = 900, .stock = 0, .isService = true});
    mount(1280, 720);
    // Three taps use up exactly the three in stock, so the register accepts them all, and they
    // become one line with quantity 3.
    for (int i = 0; i < 3; ++i) tapCard(QStringLiteral("Lamp"));
    tapCard(QStringLiteral("Repair"));
    // Lowers the stock behind the register's back after the cart is filled. Only a fresh read at
    // checkout can find 2 available against 3 in the cart.
    exec(QStringLiteral("UPDATE products SET stock_qty = 2 WHERE id = ?"), {lamp});
    screen->startCheckout();
    ASSERT_TRUE(pumpUntil([&] { return !noticeIn(screen.get()).isEmpty(); }));
    EXPECT_EQ(noticeIn(screen.get()),
              "Not enough stock for \"Lamp\" (2 available, 3 in cart). Reduce quantity or remove "
              "the line.");
    EXPECT_FALSE(screen->findChild<CheckoutPaymentDialog*>());

    ASSERT_TRUE(pumpUntil([&] { return !screen->isCheckoutRunning(); }));
    // With Lamp removed, its shortage can no longer stop the second checkout before the deleted
    // product is noticed.
    notifierOf(*container, posCartProvider).removeLine(lamp);
    tapCard(QStringLiteral("Gone"));
    // Deleted only after the tap, since the product has to be in the cart first.
    exec(QStringLiteral("DELETE FROM products WHERE id = ?"), {gone});
    screen->startCheckout();
    // Waits for the start of the new text and not just for any notice, because the one about Lamp
    // may still be showing.
    ASSERT_TRUE(pumpUntil(
        [&] { return noticeIn(screen.get()).startsWith(QStringLiteral("Product no longer")); }));
    EXPECT_EQ(noticeIn(screen.get()), "Product no longer available: Gone");
    // Repair and Gone: the refused checkout drops no line, not even that of the deleted product.
    EXPECT_EQ(cart().lines().size(), 2u);
}

TEST_F(SaleRoadTest, AZeroTotalIsRefusedByTheEngineWithItsMessage) {
    addBusiness();
    addProduct({.name = "Free sample", .priceMinor = 0});
    mount(1280, 720);
    tapCard(QStringLiteral("Free sample"));
    // A total of zero still opens the dialog; the refusal comes on submit and leaves the cart and
    // the tables as they were.
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->selectedMethod(), "cash") << "a business without methods gets cash and card";
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !noticeIn(screen.get()).isEmpty(); }));
    EXPECT_EQ(noticeIn(screen.get()), "Payment amounts must be greater than zero.")
        << "the engine's refusal as its own error text";
    EXPECT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
}

// SQLite's code and statement are for the log; the cashier reads a sentence.
TEST_F(SaleRoadTest, ADatabaseFailureShowsASentenceAndTheFullErrorGoesToTheLog) {
    // The variable has to be set before the logger starts, so that the log lands in the test's own
    // folder, where it is read back below.
    qputenv("TALLYMAR_LOG_DIR", dir.file(QStringLiteral("logs")).toUtf8());
    CrashLogger::initialize();
    addBusiness();
    addProduct({.name = "Cola", .priceMinor = 250});
    // RAISE(ABORT) makes the insert into sales fail, so no sale is stored. Its message gives the
    // test a known text that must be found in the log and kept out of the notice.
    exec(
        QStringLiteral("CREATE TRIGGER refuse_sales BEFORE INSERT ON sales BEGIN "
                       "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !noticeIn(screen.get()).isEmpty(); }));
    const QString notice = noticeIn(screen.get());
    EXPECT_TRUE(notice.contains(QStringLiteral("The database refused the change.")))
        << notice.toStdString();
    for (const char* detail : {"SqliteException", "INSERT", "SQL", "readonly"}) {
        EXPECT_FALSE(notice.contains(QLatin1String(detail))) << notice.toStdString();
    }
    EXPECT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);

    QFile log(CrashLogger::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        logged.contains(QStringLiteral("[ERROR] Sale could not be completed: "
                                       "SqliteException(")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("attempt to write a readonly database")));
    EXPECT_TRUE(logged.contains(QStringLiteral("INSERT INTO")));
    // The logger and the environment belong to the whole process, so both are put back for the
    // tests that run after this one.
    CrashLogger::resetForTesting();
    qunsetenv("TALLYMAR_LOG_DIR");
}

// A tap beside a dialog closes the topmost one with no result; the register is left as it
// was and the next scan goes into its search field.
TEST_F(SaleRoadTest, ATapBesideTheDialogsClosesThemOneAtATimeWithNoResult) {
    addBusiness();
    addPaymentMethods({"Cash", "Card"});
    addProduct({.name = "Cola", .priceMinor = 250});
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->geometry().size(), QSize(480, 640));
    EXPECT_EQ(dialog->geometry().center(), screen->geometry().center())
        << "centred, not at the top";
    // Splitting 2.50 gives two lines of 1.25, the value that must still stand after the amount
    // dialog is dismissed.
    dialog->setSplitEnabled(true);
    QTest::mouseClick(child<QPushButton>(dialog, "splitAmount"), Qt::LeftButton);
    AmountInputDialog* amount = child<AmountInputDialog>(dialog, "amountInputDialog");
    ASSERT_TRUE(amount);
    // The dialog may be deleted when it closes. The guard then turns null, while the plain pointer
    // would dangle, so the wait below accepts either a deleted or a hidden dialog.
    QPointer<AmountInputDialog> amountGuard(amount);

    // The same cover takes both clicks: the first closes the amount dialog, the second the
    // checkout dialog below it.
    QWidget* cover = screen->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
    ASSERT_TRUE(cover);
    // A barcode reader typing now does not reach the search field.
    EXPECT_NE(QApplication::focusWidget(), screen->searchField());

    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return amountGuard.isNull() || !amountGuard->isVisible(); }));
    EXPECT_TRUE(dialog->isVisible()) << "only the amount dialog on top closes";
    EXPECT_DOUBLE_EQ(dialog->splits()[0].amount, 1.25) << "no amount taken";

    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    // Dismissing the dialog has to end the checkout as well; a checkout left running would block
    // the next press.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isCheckoutRunning(); }));
    EXPECT_FALSE(screen->findChild<CheckoutPaymentDialog*>());
    EXPECT_EQ(cart().lines().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_TRUE(pumpUntil([&] { return screen->searchField()->hasFocus(); }));
}

TEST_F(SaleRoadTest, AfterTheReceiptSheetClosesTheSearchFieldHasTheFocus) {
    addBusiness();
    addProduct({.name = "Cola", .priceMinor = 250});
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    CheckoutPaymentDialog* dialog = pressCheckout();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "checkoutSubmit"), Qt::LeftButton);
    SaleReceiptSheet* receipt = waitForReceipt();
    ASSERT_TRUE(receipt);
    // The checkout is waiting on the open sheet, so closing it lets the checkout end and the focus
    // go back.
    receipt->close();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isCheckoutRunning(); }));
    EXPECT_TRUE(pumpUntil([&] { return screen->searchField()->hasFocus(); }));
}

// The register closing under a wait ends the road there: nothing opens, nothing is stored, the
// cart stays, and the road's future reports it finished (not cancelled) as any other ending.
TEST_F(SaleRoadTest, ARoadWhoseRegisterClosesUnderAWaitEndsQuietlyAndFinishes) {
    addBusiness({.blockOutOfStock = true});
    addPaymentMethods({"Cash", "Card"});
    addProduct({.name = "Cola", .priceMinor = 250, .stock = 10});
    mount(1280, 720);
    tapCard(QStringLiteral("Cola"));
    const std::optional<BusinessEntity> shop = container->read(effectiveBusinessProvider);
    ASSERT_TRUE(shop);
    // Two rounds with different first waits: with the flag on it is the stock check, with it off
    // the payment methods.
    for (bool blockOutOfStock : {true, false}) {
        BusinessEntity road = *shop;
        // Changes only this copy, which is passed to the sale; the stored business stays as it was
        // seeded.
        road.blockSaleWhenOutOfStock = blockOutOfStock;
        // A bare widget stands in as the register, so it can be deleted while the real screen
        // lives on to show whether a notice or a cart change reached it.
        auto* view = new QWidget;
        QFuture<void> done = completePosSale(view, *container, road);
        // Gone before the first read (the stock check, or the payment methods) answers.
        delete view;
        ASSERT_TRUE(pumpUntil([&] { return done.isFinished(); })) << blockOutOfStock;
        EXPECT_FALSE(done.isCanceled()) << blockOutOfStock;
        // Gives a sale that wrongly went on time to finish its database work; otherwise the checks
        // below could run too early to see it.
        settle(*db);
        // Looks through every widget of the application, because a dialog opened after the view is
        // gone would not be among the screen's children.
        for (QWidget* w : QApplication::allWidgets()) {
            EXPECT_FALSE(qobject_cast<CheckoutPaymentDialog*>(w)) << blockOutOfStock;
        }
        EXPECT_TRUE(noticeIn(screen.get()).isEmpty()) << blockOutOfStock;
        EXPECT_EQ(cart().lines().size(), 1u) << blockOutOfStock;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales"), 0) << blockOutOfStock;
    }
}
