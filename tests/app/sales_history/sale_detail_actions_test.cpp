/*
 * Drives the sale detail page as staff would and checks both what it shows and what the database
 * then holds. Most tests make a sale or an open order through the fixture, open its detail, press
 * a button, answer the dialog that comes up and wait for the page to load again before reading it.
 * Widgets are found by object name, so renaming one breaks the lookups here. Figures on the page
 * are in whole currency units, while the SQL reads and writes hundredths. Work is asynchronous, so
 * a figure read before the reload has ended may be the old one.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "../restaurant/add_items_cards.h"
#include "core/database/daos/balance_settlings.h"
#include "l10n/app_localizations_scope.h"
#include "sales_history_fixture.h"
#include "shared/app_snack_overlay.h"
#include "shared/kitchen_status_badge.h"
#include "shared/pushed_page.h"
#include "support/ui/notice_waits.h"
#include "ui/theme/app_style_roles.h"

namespace {

// Adds to the history fixture a way to play a second till, so that tests can check what the detail
// does when two tills settled the same sale.
class SaleDetailActions : public SalesHistoryFixture {
protected:
    // Another till settled the sale a minute before this one, with one payment, and that
    // payment came with a pull: the detail is loaded again once one settling is kept.
    void earlierSettlingArrives(
        SaleDetailScreen* detail, const QString& sale, const QString& method, int64_t minor,
        balance_settlings::SettlingKind kind = balance_settlings::SettlingKind::balance) {
        // The settling is stamped 60 seconds back, so it is the older of the two once the test has
        // paid through the page. That order decides which payments count and which are set aside.
        const balance_settlings::Settling earlier{
            QDateTime::currentDateTime().addSecs(-60).toMSecsSinceEpoch(), 99, kind};
        // The row goes in already marked 'synced', as one that came with a pull. Its id is built
        // from the settling, so time and kind can be told from the payment itself. The amount is
        // in hundredths: 1500 is 15.00.
        exec(QStringLiteral("INSERT INTO sale_payment_splits (id, sale_id, method_name, amount, "
                            "sync_status) VALUES (?, ?, ?, ?, 'synced')"),
             {balance_settlings::paymentId(earlier, 0), sale, method, minor});
        // Inserting the row alone changes nothing on the sale; this step picks the settling that
        // counts. The lambda takes its own copies of the business and sale ids, so it needs
        // nothing from the fixture while it runs.
        await(db->run([sale, business = business](DbSession& s) {
            return balance_settlings::keepOneSettling(s, business, sale, s.clock().now());
        }));
        // The rows were changed behind the page's back, so it has to be told to read them again
        // before a caller looks at its figures.
        detail->presenter()->load();
        waitLoaded(detail);
    }
};

// Three sales are made so that both the search and the refund have something to leave alone: the
// tea and the cake in the other two must stay sold.
TEST_F(SaleDetailActions, FindsASaleByNumberRefundsItAndRestoresStock) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    const QString target = sell({{tea, QStringLiteral("Green tea"), 2.5, 3},
                                 {cake, QStringLiteral("Carrot cake"), 4.0, 2}});
    sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    // Four teas and three cakes are gone by now, which leaves 16 of 20 and 7 of 10.
    ASSERT_EQ(stockOf(tea), 16);
    ASSERT_EQ(stockOf(cake), 7);
    SalesListScreen* list = mountList();
    ASSERT_EQ(list->timelineModel()->rowCount(), 3);

    const QString number = saleNumberOf(target);
    // The last five characters are enough to single out the sale: for a number like "TM-T1-00002"
    // the search is "00002".
    QTest::keyClicks(list->searchField(), number.right(5));
    ASSERT_EQ(list->timelineModel()->rowCount(), 1);
    EXPECT_EQ(list->timelineModel()->row(0).title, QStringLiteral("Sale #") + number);
    list->openEntry(0);
    SaleDetailScreen* detail = pushedDetail();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->sale());
    EXPECT_EQ(detail->page()->title(), QStringLiteral("Sale #") + number);

    QPushButton* refund = button(detail, QStringLiteral("refundButton"));
    ASSERT_NE(refund, nullptr);
    refund->click();
    // answerConfirmation presses the button and also hands back the question's text, so this one
    // call both checks the warning and lets the refund go ahead.
    EXPECT_EQ(answerConfirmation(true),
              QStringLiteral("Inventory will be restocked for each line item. This cannot be "
                             "undone."));
    waitLoaded(detail);
    EXPECT_EQ(notice(), QStringLiteral("Sale refunded"));
    // Only the target's lines come back: 16 + 3 teas and 7 + 2 cakes. The stock of the other two
    // sales stays taken.
    EXPECT_EQ(stockOf(tea), 19);
    EXPECT_EQ(stockOf(cake), 9);
    ASSERT_TRUE(detail->sale()->refundedAt);
    EXPECT_EQ(button(detail, QStringLiteral("refundButton")), nullptr);
    EXPECT_TRUE(detail->findChild<QLabel*>(QStringLiteral("saleRefundedLine")));
    // One adjustment is written for each line of the sale, not one for each unit, so five units on
    // two lines give 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = "
                                    "'sale_refund' AND note = ?"),
                     {QStringLiteral("Refund sale #") + number}),
              2);
}

// The refund and balance buttons go once they have done their job; the keys still reach the
// page the person sees: Tab moves within it and Escape leaves it, as after a test print.
TEST_F(SaleDetailActions, TabAndEscapeStayOnTheDetailAfterARefundOrAPaidBalance) {
    // One round for each button that vanishes after its work. The name only labels a failure, and
    // credit chooses both the kind of sale and the dialog to answer.
    struct Case {
        const char* name;
        bool credit;
        const char* button;
    };
    SalesListScreen* list = mountList();
    for (const Case& c : {Case{"refund", false, "refundButton"},
                          Case{"clear balance", true, "clearBalanceButton"}}) {
        SCOPED_TRACE(c.name);
        // Two cakes cost 8.00 and 3.00 is paid, so 5.00 stays owing and the balance button is
        // there. The tea is paid in full, which leaves the refund button to press.
        const QString sale = c.credit ? sell({{cake, QStringLiteral("Carrot cake"), 4.0, 2}}, 3.0)
                                      : sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
        openSaleDetail(list, *container, sale, detailScreens);
        // The QPointer turns null when the page is deleted. The wait after Escape relies on that,
        // and a plain pointer would dangle there.
        QPointer<SaleDetailScreen> detail = pushedDetail();
        ASSERT_NE(detail, nullptr);
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // window is made active before focus is looked at.
        QApplication::setActiveWindow(window.get());
        QPushButton* action = button(detail, QLatin1String(c.button));
        ASSERT_NE(action, nullptr);
        // A real mouse click is needed here: click() would fire the button without moving the
        // focus to it, and the test is about a focused button that disappears.
        QTest::mouseClick(action, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), action);
        if (c.credit) {
            settle();
            auto* pay =
                static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
            ASSERT_NE(pay, nullptr);
            pay->submitButton()->click();
        } else {
            answerConfirmation(true);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !notice().isEmpty(); }, 20000));
        waitLoaded(detail);
        ASSERT_EQ(button(detail, QLatin1String(c.button)), nullptr);
        // The window is active again once the dialog has gone, as on a desktop.
        QApplication::setActiveWindow(window.get());
        // Focus counts as being on the detail when the page itself or something inside it holds
        // it. No focus at all counts as a failure.
        const auto onDetail = [&detail] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && (focus == detail || detail->isAncestorOf(focus));
        };
        EXPECT_TRUE(QTest::qWaitFor(onDetail, 20000));
        // QTest delivers a key straight to the widget it is given, so the key goes to the one that
        // has the focus, as a keyboard would send it. The window is the fallback when nothing has
        // it.
        const auto press = [this](Qt::Key key) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : window.get(), key);
        };
        press(Qt::Key_Tab);
        EXPECT_TRUE(onDetail());
        press(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&detail] { return detail == nullptr; }, 20000));
        // Reached only when Escape failed to close the page. Closing it here lets the next round
        // start from the list instead of failing for the same cause.
        if (detail) closePushedPage(detail);
        settle();
    }
}

TEST_F(SaleDetailActions, CashiersAreOfferedNoRefundAndWaitersSeeOnlyTheirOwnSales) {
    const QString mine = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    const QString unowned =
        sell({{tea, QStringLiteral("Green tea"), 2.5, 1}}, std::nullopt, std::nullopt);
    // With no user on it the sale belongs to nobody, so it stands for the case where there is no
    // owner to compare the waiter with.
    exec(QStringLiteral("UPDATE sales SET user_id = NULL WHERE id = ?"), {unowned});
    signIn(cashier);
    SaleDetailScreen* detail = mountDetail(mine);
    EXPECT_TRUE(detail->sale());
    EXPECT_EQ(button(detail, QStringLiteral("refundButton")), nullptr);

    const StaffEntity waiter = addStaff("Wale Ade", StaffRole::waiter);
    signIn(waiter);
    // The page was opened as the cashier and shows the sale. Loading it again as the waiter shows
    // that access is decided at each load, not just when the page is built.
    detail->presenter()->load();
    waitLoaded(detail);
    EXPECT_EQ(detail->presenter()->errorText(), QStringLiteral("Sale not found"));
    auto* other = mountDetail(unowned);
    // A sale without an owner is hidden from a waiter just like someone else's, and under the same
    // words as a sale that does not exist.
    EXPECT_EQ(other->presenter()->errorText(), QStringLiteral("Sale not found"));
}

TEST_F(SaleDetailActions, PaysACreditBalanceInTwoPayments) {
    addPaymentMethods({QStringLiteral("Cash"), QStringLiteral("Card")});
    // Five cakes cost 20.00 and 5.00 is paid at the checkout, so 15.00 is left for the two
    // payments.
    const QString credit =
        sell({{cake, QStringLiteral("Carrot cake"), 4.0, 5}}, /*creditPaid=*/5.0);
    SaleDetailScreen* detail = mountDetail(credit);
    ASSERT_TRUE(detail->sale());
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 15.0);
    ASSERT_TRUE(detail->findChild<QWidget*>(QStringLiteral("saleBalancePanel")));

    button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
    settle();
    auto* dialog =
        static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
    ASSERT_NE(dialog, nullptr);
    // Splitting needs more than the single fallback method, which is why two methods were added
    // before the page was opened.
    ASSERT_TRUE(dialog->canSplit());
    // The split is turned on by the app's switch, as in the checkout, not a check box.
    const QWidget* split = dialog->findChild<QWidget*>(QStringLiteral("splitSwitch"));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->property(kAppRoleProperty).toString(), "switch");
    dialog->setSplitMode(true);
    ASSERT_EQ(dialog->lines().size(), 2u);
    // Turning the split on shares the balance evenly: 15.00 over two lines is 7.50 each, with the
    // second line on the second method.
    EXPECT_DOUBLE_EQ(dialog->lines()[0].amount, 7.5);
    EXPECT_EQ(dialog->lines()[1].methodName, QStringLiteral("Card"));
    dialog->setLineAmount(0, 10.0);
    // 10.00 + 7.50 is 17.50, not the 15.00 owed. The payment can be submitted only when the lines
    // add up to the balance.
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    // The last line takes what the others leave: 15.00 - 10.00 = 5.00, and the sum fits again.
    dialog->balanceLastLine();
    EXPECT_DOUBLE_EQ(dialog->lines()[1].amount, 5.0);
    ASSERT_TRUE(dialog->submitButton()->isEnabled());
    dialog->submitButton()->click();
    EXPECT_TRUE(pumpUntil([this] { return !notice().isEmpty(); }));
    waitLoaded(detail);

    EXPECT_EQ(notice(), QStringLiteral("Balance cleared successfully."));
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 0.0);
    EXPECT_EQ(detail->sale()->paymentStatus, SalePaymentStatus::paid);
    EXPECT_FALSE(detail->findChild<QWidget*>(QStringLiteral("saleBalancePanel")));
    // The checkout's line and the two new ones.
    ASSERT_EQ(detail->presenter()->payments().size(), 3u);
    EXPECT_TRUE(detail->findChild<QWidget*>(QStringLiteral("salePaymentSplits")));
    // Checks the stored row as well as the page: the card's 5.00 is kept as 500.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = ? "
                                    "AND method_name = 'Card' AND amount = 500"),
                     {credit}),
              1);
    // Nothing competes with this settling yet, so the set-aside section must be absent. Without
    // this check its presence further down would prove little.
    EXPECT_FALSE(detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments")));

    // Another till settled the same balance a minute earlier, in one payment: the two made
    // here are set aside, and shown as such.
    earlierSettlingArrives(detail, credit, QStringLiteral("Cash"), 1500);
    // What counts now is the checkout's 5.00 and the other till's 15.00. The checkout's line is no
    // part of either settling, so it stays whichever one is kept.
    ASSERT_EQ(detail->presenter()->payments().size(), 2u);
    ASSERT_EQ(detail->presenter()->setAsidePayments().size(), 2u);
    auto* setAside = detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments"));
    ASSERT_NE(setAside, nullptr);
    auto* note = setAside->findChild<QLabel*>(QStringLiteral("saleSetAsideNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("not counted in the takings")));
    // The labels are gathered as plain text because the checks are about what a person can read
    // there, wherever in the section it stands. The joined list is printed on a failure.
    QStringList shown;
    for (const QLabel* label : setAside->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.filter(QStringLiteral("Card")).size() == 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("$10.00"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("$5.00"))) << shown.join('|').toStdString();
}

// Enter takes the payment in both balance dialogs, with the focus on the method just chosen.
TEST_F(SaleDetailActions, EnterTakesThePaymentInBothBalanceDialogs) {
    addPaymentMethods({QStringLiteral("Cash"), QStringLiteral("Card")});
    const QString credit = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 2}}, 1.0);
    const QString order = openOrder({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    // The credit sale owes 7.00 after 1.00 of 8.00, and the open order owes its whole 4.00. The
    // same button opens the dialog for both, so one loop covers clearing a balance and closing an
    // order.
    for (const QString& sale : {credit, order}) {
        SaleDetailScreen* detail = mountDetail(sale);
        button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
        settle();
        auto* dialog =
            static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        QList<QPushButton*> tiles =
            dialog->findChildren<QPushButton*>(QStringLiteral("balanceMethodTile"));
        ASSERT_FALSE(tiles.isEmpty());
        QTest::mouseClick(tiles.last(), Qt::LeftButton);
        // The focus is set by hand, so the test does not depend on whether a tile takes it from a
        // click.
        tiles.last()->setFocus();
        // Enter could not submit through a disabled button, so this must hold first for the key
        // press to mean anything.
        ASSERT_TRUE(dialog->submitButton()->isEnabled());
        QTest::keyClick(tiles.last(), Qt::Key_Return);
        // The outcome is read from the sale's row, since both paths end with nothing owing there,
        // whatever each page shows.
        EXPECT_TRUE(pumpUntil([&] {
            return scalar(QStringLiteral("SELECT balance_amount FROM sales WHERE id = ?"),
                          {sale}) == 0;
        })) << sale.toStdString();
    }
}

TEST_F(SaleDetailActions, EditsAnOpenOrderAndClosesItWithPayment) {
    const QString order = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 2},
                                     {cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    // An open order takes its stock when it is placed, not when it is paid: 20 - 2 teas.
    ASSERT_EQ(stockOf(tea), 18);
    SaleDetailScreen* detail = mountDetail(order);
    ASSERT_TRUE(detail->sale());
    bool subtitled = false;
    for (auto* label : detail->page()->findChildren<QLabel*>()) {
        subtitled = subtitled || label->text() == QStringLiteral("Table 4 · Open");
    }
    EXPECT_TRUE(subtitled);
    EXPECT_EQ(button(detail, QStringLiteral("refundButton")), nullptr);
    ASSERT_TRUE(button(detail, QStringLiteral("addItemsButton")));

    // Three teas instead of two.
    button<QToolButton>(detail, QStringLiteral("saleLineEditButton"))->click();
    settle();
    QDialog* quantity = topDialog(QStringLiteral("orderItemQuantityDialog"));
    ASSERT_NE(quantity, nullptr);
    auto* field = quantity->findChild<QLineEdit*>(QStringLiteral("orderItemQuantityField"));
    // Zero is refused and the dialog stays open, so the same field can be corrected. Taking a line
    // off the order has its own button.
    field->setText(QStringLiteral("0"));
    quantity->findChild<QPushButton*>(QStringLiteral("orderItemSaveButton"))->click();
    EXPECT_TRUE(quantity->isVisible()) << "0 is not a quantity";
    field->setText(QStringLiteral("3"));
    quantity->findChild<QPushButton*>(QStringLiteral("orderItemSaveButton"))->click();
    EXPECT_TRUE(pumpUntil([this] { return !notice().isEmpty(); }));
    waitLoaded(detail);
    EXPECT_EQ(notice(), QStringLiteral("Order item updated"));
    // Only the difference is taken from stock: one more tea, 18 to 17. The total follows, 3 x 2.50
    // + 4.00 = 11.50.
    EXPECT_EQ(stockOf(tea), 17);
    EXPECT_DOUBLE_EQ(detail->sale()->finalAmount, 11.5);

    // Remove the cake.
    const auto edits = detail->findChildren<QToolButton*>(QStringLiteral("saleLineEditButton"));
    // The buttons are looked up afresh after the reload, one for each line. The cake was ordered
    // second, so its button is the second.
    ASSERT_EQ(edits.size(), 2);
    edits[1]->click();
    settle();
    quantity = topDialog(QStringLiteral("orderItemQuantityDialog"));
    ASSERT_NE(quantity, nullptr);
    quantity->findChild<QPushButton*>(QStringLiteral("orderItemRemoveButton"))->click();
    settle();
    answerConfirmation(true);
    waitLoaded(detail);
    EXPECT_EQ(detail->presenter()->items().size(), 1u);
    // Removing the line gives its cake back to stock, and the order then owes the three teas
    // alone, 7.50.
    EXPECT_EQ(stockOf(cake), 10);
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 7.5);

    // The last item cannot be removed.
    button<QToolButton>(detail, QStringLiteral("saleLineEditButton"))->click();
    settle();
    quantity = topDialog(QStringLiteral("orderItemQuantityDialog"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_FALSE(
        quantity->findChild<QPushButton*>(QStringLiteral("orderItemRemoveButton"))->isEnabled());
    EXPECT_TRUE(quantity->findChild<QLabel*>(QStringLiteral("orderItemLastNote")));
    quantity->reject();
    settle();

    // Pay and close: no payment methods, so the app's "Cash".
    button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
    settle();
    auto* pay = static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
    ASSERT_NE(pay, nullptr);
    EXPECT_FALSE(pay->canSplit());
    EXPECT_EQ(pay->selectedMethod(), QStringLiteral("Cash"));
    pay->submitButton()->click();
    // The page may be between two loads while this polls, so it asks first whether there is a sale
    // and whether loading has ended, and only then reads the status.
    EXPECT_TRUE(pumpUntil([detail] {
        return detail->sale() && !detail->isLoading() &&
               detail->sale()->orderStatus == SaleOrderStatus::closed;
    }));
    settle();
    EXPECT_EQ(detail->sale()->paymentStatus, SalePaymentStatus::paid);
    EXPECT_EQ(detail->sale()->paymentMethod, QStringLiteral("Cash"));
    // Closing turns the page round: a closed order can be refunded but no longer changed, so the
    // add and edit buttons go as the refund button comes.
    EXPECT_TRUE(button(detail, QStringLiteral("refundButton")));
    EXPECT_EQ(button(detail, QStringLiteral("addItemsButton")), nullptr);
    EXPECT_EQ(detail->findChildren<QToolButton*>(QStringLiteral("saleLineEditButton")).size(), 0);
    EXPECT_FALSE(detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments")));

    // Another till closed the same order a minute earlier, by card: the cash taken here is
    // set aside, and shown as such.
    earlierSettlingArrives(detail, order, QStringLiteral("Card"), 750,
                           balance_settlings::SettlingKind::closing);
    // The order had no checkout payment, so the other till's 7.50 by card is the only one that
    // counts.
    ASSERT_EQ(detail->presenter()->payments().size(), 1u);
    EXPECT_EQ(detail->presenter()->payments().front().methodName, QStringLiteral("Card"));
    auto* setAside = detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments"));
    ASSERT_NE(setAside, nullptr);
    QStringList shown;
    for (const QLabel* label : setAside->findChildren<QLabel*>()) shown << label->text();
    EXPECT_EQ(shown.filter(QStringLiteral("Cash")).size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("$7.50"))) << shown.join('|').toStdString();
}

TEST_F(SaleDetailActions, PayAndCloseSettlesWhatAnOrderStillOwes) {
    // An order that arrived by sync with part of it paid already.
    const QString order = openOrder({{cake, QStringLiteral("Carrot cake"), 4.0, 3}});
    exec(QStringLiteral("UPDATE sales SET paid_amount = 500, balance_amount = 700, "
                        "payment_status = 'partial' WHERE id = ?"),
         {order});
    // Closing is measured against what is still owed, not the order's total: 12.00 is refused
    // because 5.00 of it is already paid. The refused call must leave the order open for the
    // dialog below.
    EXPECT_EQ(
        failureOf(sales()->closeOpenOrder(business, {{QStringLiteral("Cash"), 12.0}}, order)),
        QStringLiteral("Invalid argument(s): Payment total (12.00) must equal balance (7.00)"));
    SaleDetailScreen* detail = mountDetail(order);
    button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
    settle();
    auto* pay = static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
    ASSERT_NE(pay, nullptr);
    pay->submitButton()->click();
    EXPECT_TRUE(pumpUntil([detail] {
        return detail->sale() && !detail->isLoading() &&
               detail->sale()->orderStatus == SaleOrderStatus::closed;
    }));
    EXPECT_DOUBLE_EQ(detail->sale()->paidAmount, 12.0);
    // The payment rows add up to 700, not 1200, because the earlier 5.00 was written on the sale
    // alone, without a row of its own. The sale's paid amount holds both, 5.00 + 7.00.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SUM(amount) FROM sale_payment_splits WHERE sale_id = ?"),
               {order}),
        700);
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 0.0);
}

// Another till closed the order a minute earlier for less (before it grew here): the sale
// owes the rest, which is collected here like any balance.
TEST_F(SaleDetailActions, CollectsWhatAnEarlierClosingElsewhereLeftOwing) {
    const QString order = openOrder({{cake, QStringLiteral("Carrot cake"), 4.0, 3}});
    SaleDetailScreen* detail = mountDetail(order);
    // An empty string from failureOf means the call went through. The order is closed here behind
    // the page, which reads it again when the earlier settling arrives.
    ASSERT_EQ(failureOf(sales()->closeOpenOrder(business, {{QStringLiteral("Cash"), 12.0}}, order)),
              "");
    earlierSettlingArrives(detail, order, QStringLiteral("Card"), 800,
                           balance_settlings::SettlingKind::closing);
    ASSERT_TRUE(detail->sale());
    // The 8.00 by card counts and the 12.00 in cash is set aside, so 12.00 - 8.00 = 4.00 is owed
    // although the order is closed.
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 4.0);
    EXPECT_EQ(detail->sale()->paymentStatus, SalePaymentStatus::partial);
    EXPECT_TRUE(detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments")));

    auto* collect = button<BusyButton>(detail, QStringLiteral("clearBalanceButton"));
    ASSERT_NE(collect, nullptr);
    collect->click();
    settle();
    auto* pay = static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
    ASSERT_NE(pay, nullptr);
    pay->submitButton()->click();
    EXPECT_TRUE(pumpUntil([this] { return !notice().isEmpty(); }));
    waitLoaded(detail);
    EXPECT_DOUBLE_EQ(detail->sale()->balanceAmount, 0.0);
    EXPECT_DOUBLE_EQ(detail->sale()->paidAmount, 12.0);
    EXPECT_EQ(detail->sale()->paymentStatus, SalePaymentStatus::paid);
    // The label names the payments that count, in the order card then cash. The cash is the 4.00
    // just collected, not the 12.00 set aside.
    EXPECT_EQ(detail->sale()->paymentMethod, QStringLiteral("Card 8.00 \u00B7 Cash 4.00"));
    EXPECT_EQ(button<BusyButton>(detail, QStringLiteral("clearBalanceButton")), nullptr);
    EXPECT_TRUE(detail->findChild<QWidget*>(QStringLiteral("saleSetAsidePayments")))
        << "the closing set aside stays in sight";
}

TEST_F(SaleDetailActions, AddsItemsToAnOpenOrderThroughTheAddItemsScreenAndShowsTheirStatus) {
    const QString order = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    // The two teas are made ready first, so that the tea added later differs from them in status
    // and the two must be shown apart.
    exec(QStringLiteral("UPDATE sale_items SET item_status = 'ready' WHERE sale_id = ?"), {order});
    SaleDetailScreen* detail = mountDetail(order);
    // Finds the badges anew at each call, so it can be used again once the reload has changed what
    // the page shows.
    auto badgeLabels = [detail] {
        QStringList labels;
        for (auto* badge : detail->findChildren<KitchenStatusBadge*>()) {
            labels << badge->labelText();
        }
        return labels;
    };
    EXPECT_EQ(badgeLabels(), QStringList({"Ready"}));

    button(detail, QStringLiteral("addItemsButton"))->click();
    settle();
    // The screen is searched for from the window, since it is a page pushed over the detail and
    // not a part of it.
    AddOrderItemsScreen* add = window->findChild<AddOrderItemsScreen*>();
    ASSERT_NE(add, nullptr);
    // The products load after the page opens. Both tea and cake must be there before a row can be
    // looked up and clicked.
    ASSERT_TRUE(pumpUntil([add] { return add->productModel()->rowCount() == 2; }));
    add_items_cards::click(add, add_items_cards::rowOf(add, tea), add_items_cards::Part::plus);
    add->submitButton()->click();
    // The page closes after its submit and the detail reads the order again.
    ASSERT_TRUE(pumpUntil([this] { return !window->findChild<AddOrderItemsScreen*>(); }));
    ASSERT_TRUE(pumpUntil([detail] { return detail->presenter()->items().size() == 2; }));
    waitLoaded(detail);
    settle();
    EXPECT_EQ(stockOf(tea), 17);
    // One group of three teas: one new, two ready, each badge after its quantity.
    EXPECT_EQ(badgeLabels(), QStringList({"New", "Ready"}));
    QStringList quantities;
    for (auto* label :
         detail->findChildren<QLabel*>(QStringLiteral("saleLineKitchenStatusQuantity"))) {
        quantities << label->text();
    }
    EXPECT_EQ(quantities, QStringList({"1\u00D7", "2\u00D7"}));
}

TEST_F(SaleDetailActions, WithoutAnAddItemsScreenTheOpenOrderOffersNoAddItems) {
    const QString order = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // The set of screens is emptied before the detail is built. Without a way to open the add
    // screen the button is left out, while paying does not depend on it.
    detailScreens = {};
    SaleDetailScreen* detail = mountDetail(order);
    ASSERT_TRUE(detail->sale());
    EXPECT_EQ(button(detail, QStringLiteral("addItemsButton")), nullptr);
    EXPECT_TRUE(button(detail, QStringLiteral("clearBalanceButton")));
}

}  // namespace

namespace {

// In an Arabic window the Latin sale number is set off from the words around it, so it
// reads "TM-T1-00001" after "#", not run into it.
TEST_F(SaleDetailActions, ArabicTitlesIsolateTheLatinSaleNumber) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // The language and the direction are set before the detail is built, so its texts are Arabic
    // from the start. The window owns the scope and deletes it.
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    SaleDetailScreen* screen = mountDetail(id);
    auto* hero = screen->findChild<QLabel*>(QStringLiteral("saleHeroTitle"));
    ASSERT_NE(hero, nullptr);
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both marks are invisible, so the
    // text must be compared with them included: a title holding only the bare number would look
    // right here and still fail.
    const QString isolated = QChar(0x2066) + saleNumberOf(id) + QChar(0x2069);
    EXPECT_TRUE(hero->text().contains(isolated)) << hero->text().toStdString();
    // The refund's question too.
    QPushButton* refund = button(screen, QStringLiteral("refundButton"));
    ASSERT_NE(refund, nullptr);
    refund->click();
    settle();
    QDialog* confirm = topDialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(confirm, nullptr);
    auto* question = confirm->findChild<QLabel*>(QStringLiteral("confirmTitle"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().contains(isolated)) << question->text().toStdString();
    // Answering no closes the dialog before the test ends and leaves the sale as it was.
    answerConfirmation(false);
}

}  // namespace

namespace {

// The notices of the detail's own actions sit at the bottom of the window, not over the
// figures they are about: a balance cleared, items added to an open order.
TEST_F(SaleDetailActions, ItsNoticesSitAtTheBottomClearOfItsFigures) {
    addPaymentMethods({QStringLiteral("Cash")});
    // Sale and action are functions because each case runs once per window size and needs a fresh
    // sale every time: a balance already cleared could not be cleared again. The actions return
    // void, as the ASSERT macros inside them require.
    struct Case {
        const char* name;
        std::function<QString()> sale;
        std::function<void(SaleDetailScreen*)> act;
        QString notice;
    };
    const Case cases[] = {
        {"balance cleared",
         [&] {
             return sell({{cake, QStringLiteral("Carrot cake"), 4.0, 5}}, 5.0);
         },
         [&](SaleDetailScreen* detail) {
             button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
             settle();
             auto* pay =
                 static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")));
             // A failed ASSERT leaves only this lambda, not the test. The loop then stops at its
             // own wait, since the expected notice does not come.
             ASSERT_NE(pay, nullptr);
             pay->submitButton()->click();
         },
         QStringLiteral("Balance cleared successfully.")},
        {"items added",
         [&] {
             return openOrder({{tea, QStringLiteral("Green tea"), 2.5, 2}});
         },
         [&](SaleDetailScreen* detail) {
             button(detail, QStringLiteral("addItemsButton"))->click();
             settle();
             AddOrderItemsScreen* add = window->findChild<AddOrderItemsScreen*>();
             ASSERT_NE(add, nullptr);
             ASSERT_TRUE(pumpUntil([add] { return add->productModel()->rowCount() == 2; }));
             // Which product is added does not matter here, only the notice that follows, so the
             // first row will do.
             add_items_cards::click(add, 0, add_items_cards::Part::plus);
             add->submitButton()->click();
         },
         QStringLiteral("Items added and sent to kitchen")},
    };
    for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            window->resize(size);
            window->show();
            // Pushed over the window, as the history and the open orders open it.
            auto* detail = new SaleDetailScreen(*container, c.sale(), nullptr, detailScreens);
            pushPage(window.get(), detail);
            ASSERT_TRUE(pumpUntil([detail] { return !detail->isLoading(); }));
            settle();
            c.act(detail);
            // Waits for the exact words rather than for any notice, so that one left from the
            // round before cannot pass for this one.
            ASSERT_TRUE(pumpUntil([&] { return notice() == c.notice; }));
            waitLoaded(detail);
            // The geometry means something only once the notice has stopped moving; read earlier,
            // it would be a point on the way.
            ASSERT_TRUE(waitForNoticesAtRest(window.get()));
            settle();
            const QRect shown = window->findChildren<AppSnackNotice*>().last()->geometry();
            // The notice rests 16 pixels above the window's edge. QRect::bottom() is the last row
            // inside the rectangle, hence the further 1: at a height of 800 it is 783, at 768 it
            // is 751.
            EXPECT_EQ(shown.bottom(), size.height() - 16 - 1);
            for (const char* figures : {"saleHeroCard", "saleSummaryPanel"}) {
                auto* panel = detail->findChild<QWidget*>(QString::fromLatin1(figures));
                ASSERT_NE(panel, nullptr) << figures;
                // A panel's own geometry is relative to its parent, so its corner is mapped to the
                // window before the two rectangles are compared.
                const QRect at(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
                EXPECT_FALSE(shown.intersects(at)) << figures;
            }
            closePushedPage(detail);
            settle();
        }
    }
}

// An open order's kitchen badges in an Arabic window speak Arabic, on the detail pushed as
// the history pushes it.
TEST_F(SaleDetailActions, KitchenBadgesSpeakTheWindowsLanguage) {
    const QString order = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    window->resize(1280, 800);
    window->show();
    auto* detail = new SaleDetailScreen(*container, order, nullptr, detailScreens);
    pushPage(window.get(), detail);
    ASSERT_TRUE(pumpUntil([detail] { return !detail->isLoading(); }));
    settle();
    const QString arabicNew = scope->texts().kitchenStatusNew();
    // Guards the checks below: if the Arabic text were the English word, an untranslated badge
    // would pass.
    ASSERT_NE(arabicNew, QStringLiteral("New"));
    const QList<KitchenStatusBadge*> badges = detail->findChildren<KitchenStatusBadge*>();
    // Without a badge the loop would check nothing and the test would pass, so at least one is
    // required.
    ASSERT_FALSE(badges.isEmpty());
    for (KitchenStatusBadge* badge : badges) {
        EXPECT_EQ(badge->labelText(), arabicNew);
        // The accessible name is checked next to the visible label, so that a screen reader speaks
        // the same language as the page.
        EXPECT_EQ(badge->accessibleName(), arabicNew);
    }
    window->setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
