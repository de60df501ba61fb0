/*
 * Covers expenses from the filter rules up to the screen and its add and edit dialog. Two plain
 * tests call the period and category functions directly; the others seed rows, sign in a staff
 * member, mount the screen and work its chips, cards and dialog. Rows need a business first, and
 * the cards appear only for a role that may manage expenses. Amounts are stored in hundredths of
 * the currency unit and expense dates as seconds since the epoch, so the checks convert between
 * those and the text on screen. Seeded dates are relative to today because the screen filters by
 * the current date.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include "backoffice_screen_fixture.h"
#include "core/utils/money_format.h"
#include "features/expenses/domain/expense_list_filter.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/expenses/presentation/expense_category_localization.h"
#include "features/expenses/presentation/expenses_list_screen.h"
#include "l10n/app_localizations.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "shared/pill_chip.h"

namespace {

// Local time on a calendar day counted back from today. Noon as the default keeps a row well away
// from midnight, where the periods begin.
QDateTime daysAgo(int days, int hour = 12, int minute = 0) {
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute), Qt::LocalTime);
}

class ExpensesScreenTest : public BackofficeScreenFixture {
protected:
    // Writes the row past the dialog and its checks, so any category or method text can be stored.
    // The amount is in hundredths, 2550 for 25.50, and a method or note that is not given is
    // stored as NULL.
    QString addExpense(const QString& category, int64_t amountMinor, const QDateTime& date,
                       std::optional<QString> method = std::nullopt,
                       std::optional<QString> note = std::nullopt) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, note, "
                            "expense_date, payment_method, created_at, updated_at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, 1600000000, 1600000000)"),
             {id, business, category, amountMinor, note ? SqliteValue(*note) : SqliteValue(),
              date.toSecsSinceEpoch(), method ? SqliteValue(*method) : SqliteValue()});
        return id;
    }
    void addMethod(const QString& name, int64_t sortOrder) {
        exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order) "
                            "VALUES (?, ?, ?, ?)"),
             {generateUuid(), business, name, sortOrder});
    }
    ExpensesListScreen* open(int width = 1280) {
        return mount(new ExpensesListScreen(*container), width);
    }
    QStringList categories(ExpensesListScreen* screen) {
        QStringList out;
        for (ExpenseCard* card : screen->cards()) out << card->categoryText();
        return out;
    }
    // Lists the category chips in order with "*" before a checked one, so a single comparison
    // covers the texts, the order and the selection.
    QStringList chips(ExpensesListScreen* screen) {
        QStringList out;
        for (QPushButton* chip : screen->categoryChips()) {
            out << (chip->isChecked() ? QStringLiteral("*") : QString()) + chip->text();
        }
        return out;
    }
    // Opens the dialog without going through the screen's buttons. With an expense it edits that
    // one, without it adds; the result is null if no dialog came up.
    AddEditExpenseDialog* openDialog(std::optional<ExpenseEntity> existing = std::nullopt) {
        showAddEditExpenseDialog(window.get(), *container, business, "USD", std::move(existing));
        pump();
        return dialog<AddEditExpenseDialog>();
    }
    // Takes the entity from a card of the mounted screen, so the row must pass the current
    // filters. If no card has the id, the test is marked as failed and gets an empty expense.
    ExpenseEntity expense(const QString& id) {
        auto* screen = window->findChild<ExpensesListScreen*>();
        for (ExpenseCard* card : screen->cards()) {
            if (card->expense().id == id) return card->expense();
        }
        ADD_FAILURE() << "no card";
        return {};
    }
    // A successful save may delete the dialog, so the wait goes through a guarded pointer.
    // Afterwards the caller may use its own pointer again only if the input was refused.
    void submit(AddEditExpenseDialog* d) {
        QPointer<AddEditExpenseDialog> open(d);
        d->submitButton()->click();
        EXPECT_TRUE(pumpUntil([&] { return !open || !open->isSaving(); }));
        settle();
    }
};

TEST(ExpenseListFilter, PeriodsStartAtMidnightLessAWholeNumberOfDays) {
    // A fixed moment makes the limits exact. Today begins on 20 March at 00:00, and the week six
    // days earlier, on 14 March at 00:00, so 13 March at 23:59 falls just outside.
    const QDateTime now(QDate(2026, 3, 20), QTime(15, 0), Qt::LocalTime);
    auto at = [](int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
    };
    struct Case {
        ExpensePeriod period;
        QDateTime date;
        bool in;
    };
    const Case cases[] = {
        {ExpensePeriod::today, at(19, 23, 59), false},
        {ExpensePeriod::today, at(20, 0), true},
        {ExpensePeriod::today, at(25, 9), true},  // no upper bound
        {ExpensePeriod::week, at(14, 0), true},   // seven days including today
        {ExpensePeriod::week, at(13, 23, 59), false},
        {ExpensePeriod::all, QDateTime(QDate(2001, 1, 1), QTime(0, 0)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInExpensePeriod(c.period, c.date, now), c.in)
            << c.date.toString().toStdString();
    }
    // January is used because counting 30 days back from 20 March could cross a clock change in
    // some time zones. With today included, the period reaches 29 days back from 31 January, to 2
    // January at 00:00.
    const QDateTime noDstNow(QDate(2026, 1, 31), QTime(15, 0), Qt::LocalTime);
    EXPECT_TRUE(isInExpensePeriod(
        ExpensePeriod::month, QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::LocalTime), noDstNow));
    EXPECT_FALSE(isInExpensePeriod(ExpensePeriod::month,
                                   QDateTime(QDate(2026, 1, 1), QTime(23, 59), Qt::LocalTime),
                                   noDstNow));
}

TEST(ExpenseCategories, OnlyTheExactStoredNamesAreTranslated) {
    const auto german = lookupAppLocalizations(QLocale(QLocale::German));
    EXPECT_EQ(localizedExpenseCategory(*german, "Rent"), german->expenseCategoryRent());
    // Shows that the German name differs from the stored one; if they were equal, the check above
    // would pass without any translation.
    EXPECT_NE(german->expenseCategoryRent(), "Rent");
    // The match is case-sensitive, so "rent" counts as a category of the user's own and comes back
    // unchanged.
    EXPECT_EQ(localizedExpenseCategory(*german, "rent"), "rent");
    EXPECT_EQ(localizedExpenseCategory(*german, "Office snacks"), "Office snacks");
    EXPECT_EQ(expenseCategoryNames.size(), 8u);
}

TEST_F(ExpensesScreenTest, OnlyManagersAndAdministratorsSeeExpenses) {
    addBusiness();
    addExpense("Rent", 1000, daysAgo(1));
    auto* screen = open();
    // Nobody is signed in yet, and the refusal is the same as for the roles below.
    EXPECT_EQ(shownText(screen, "expensesRefusedText"),
              "Only managers and administrators can manage expenses.");
    // The screen stays mounted while the roles change, so it has to react to each sign-in and not
    // just to the one in force when it opened.
    for (StaffRole role : {StaffRole::cashier, StaffRole::waiter, StaffRole::kitchen}) {
        signIn(addStaff(staffRoleName(role), role));
        EXPECT_EQ(shownText(screen, "expensesRefusedText"),
                  "Only managers and administrators can manage expenses.");
        EXPECT_EQ(screen->page()->title(), "Expenses");
        EXPECT_TRUE(screen->cards().isEmpty());
    }
    signIn(addStaff("Max", StaffRole::manager));
    // The list is read once the manager is signed in: its rows arrive from the database.
    EXPECT_TRUE(pumpUntil([&] { return !screen->cards().isEmpty(); }, 60000));
    EXPECT_EQ(categories(screen), QStringList({"Rent"}));
    EXPECT_EQ(screen->page()->floatingButton()->text(), "Add expense");

    // The dialog refuses a cashier whoever opens it, and says nothing.
    signIn(addStaff("Cara", StaffRole::cashier));
    QFuture<void> shown = showAddEditExpenseDialog(window.get(), *container, business, "USD");
    // The future is already finished on return, so a caller waiting for the dialog to close is not
    // left hanging.
    EXPECT_TRUE(shown.isFinished());
    pump();
    EXPECT_EQ(dialog<AddEditExpenseDialog>(), nullptr);
    EXPECT_EQ(notice(), "");
}

TEST_F(ExpensesScreenTest, WithoutExpensesTheTotalIsZeroAndOnlyPeriodChipsShow) {
    addBusiness();
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open(700);
    EXPECT_FALSE(screen->isTwoPanes());
    EXPECT_EQ(screen->periodChips().size(), 4);
    EXPECT_EQ(screen->periodChips()[2]->text(), "30 days");
    // The 30-day period is the one chosen on opening.
    EXPECT_TRUE(screen->periodChips()[2]->isChecked());
    EXPECT_TRUE(screen->categoryChips().isEmpty());
    EXPECT_EQ(screen->totalText(), formatMoney("USD", 0));
    EXPECT_EQ(screen->countText(), "0 entries");
    EXPECT_EQ(shownText(screen, "expensesEmptyTitle"), "No expenses found");
}

TEST_F(ExpensesScreenTest, PeriodAndCategoryFiltersDecideWhatIsListedAndCounted) {
    addBusiness();
    // Forty days old, so outside the default 30 days, yet its category still has to appear among
    // the chips.
    addExpense("Rent", 50000, daysAgo(40));
    addExpense("rent", 1000, daysAgo(2), "cash", "Keys");
    addExpense("Utilities", 2550, daysAgo(0, 8), "Mobile pay");
    addExpense("Office snacks", 725, daysAgo(10));
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open();
    EXPECT_TRUE(screen->isTwoPanes());
    EXPECT_EQ(screen->listColumns(), 2);
    // Newest first: today, two days ago, ten days ago.
    EXPECT_EQ(categories(screen), QStringList({"Utilities", "rent", "Office snacks"}));
    EXPECT_EQ(screen->countText(), "3 entries");
    // 10.00 + 25.50 + 7.25; the 500.00 rent from forty days ago is left out.
    EXPECT_EQ(screen->totalText(), formatMoney("USD", 42.75));
    // Every stored category, whatever the period, in code-unit order.
    EXPECT_EQ(chips(screen),
              QStringList({"*All categories", "Office snacks", "Rent", "Utilities", "rent"}));

    screen->periodChips()[0]->click();  // today
    EXPECT_EQ(categories(screen), QStringList({"Utilities"}));
    EXPECT_EQ(screen->countText(), "1 entry");
    screen->periodChips()[3]->click();  // all time
    EXPECT_EQ(screen->countText(), "4 entries");

    screen->periodChips()[1]->click();    // 7 days
    // Both filters apply together: the one "Rent" row is forty days old and so outside the seven
    // days.
    screen->categoryChips()[2]->click();  // "Rent": none in this week
    EXPECT_EQ(screen->categoryFilter(), std::optional<QString>("Rent"));
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(screen->countText(), "0 entries");
    screen->categoryChips()[4]->click();  // "rent", exactly
    EXPECT_EQ(categories(screen), QStringList({"rent"}));
    // Date, method and note are joined by middle dots. The method was stored as "cash" and is
    // shown as "Cash".
    EXPECT_EQ(
        screen->cards()[0]->detailText(),
        QLocale(QLocale::English).toString(daysAgo(2).date(), "MMM d, yyyy") + " · Cash · Keys");
    // The first chip stands for no category, so choosing it empties the filter.
    screen->categoryChips()[0]->click();
    EXPECT_FALSE(screen->categoryFilter().has_value());

    // The layout follows the width: two panes with two list columns at 1280, two panes with one
    // column at 1000, and a single pane at 800.
    resize(screen, 1000);
    EXPECT_TRUE(screen->isTwoPanes());
    EXPECT_EQ(screen->listColumns(), 1);
    resize(screen, 800);
    EXPECT_FALSE(screen->isTwoPanes());
}

TEST_F(ExpensesScreenTest, DeletingTheLastOfACategoryKeepsTheFilter) {
    addBusiness();
    const QString rent = addExpense("Rent", 1250, daysAgo(1));
    addExpense("Transport", 300, daysAgo(1));
    signIn(addStaff("Ada", StaffRole::manager));
    auto* screen = open();
    screen->setCategoryFilter(QStringLiteral("Rent"));
    ASSERT_EQ(screen->cards().size(), 1);
    screen->cards()[0]->deleteButton()->click();
    pump();
    // The question names the category and the amount, 1250 being shown as 12.50. Answering no
    // keeps the card.
    EXPECT_EQ(answerConfirmation(false),
              "Remove the Rent expense of " + formatMoney("USD", 12.5) + "?");
    EXPECT_EQ(screen->cards().size(), 1);
    screen->cards()[0]->deleteButton()->click();
    pump();
    answerConfirmation(true);
    ASSERT_TRUE(pumpUntil([&] { return notice() == "Expense removed"; }));
    // The row stays in the table and is marked with a deletion time; the list then leaves it out.
    EXPECT_EQ(scalar("SELECT deleted_at IS NOT NULL FROM expenses WHERE id = ?", {rent}), 1);
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(screen->categoryFilter(), std::optional<QString>("Rent"));
    // The filter still says "Rent" although that chip has gone, so no chip is checked, not even
    // "All categories". That is why the card for Transport stays hidden.
    EXPECT_EQ(chips(screen), QStringList({"All categories", "Transport"}));
}

TEST_F(ExpensesScreenTest, TheDialogRefusesABlankCategoryAndAnAmountThatIsNotPositive) {
    addBusiness();
    const StaffEntity ada = addStaff("Ada", StaffRole::admin);
    signIn(ada);
    open();
    AddEditExpenseDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->selectedCategory(), "Rent");
    EXPECT_FALSE(d->paymentField()->isVisibleTo(d));  // no active method
    // A decimal comma is refused rather than read as 12 or 1250. The text "nan" is in the list
    // because number parsers can accept it, although it is not a positive amount.
    for (const char* amount : {"12,50", "0", "-5", "abc", "nan", ""}) {
        d->amountField()->setText(amount);
        submit(d);
        EXPECT_EQ(notice(), "Enter a valid amount") << amount;
    }
    d->categoryField()->setCurrentIndex(7);
    // Changing the index in code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit d->categoryField()->activated(7);
    EXPECT_TRUE(d->customCategoryField()->isVisibleTo(d));
    d->customCategoryField()->setText("   ");
    // The amount is valid now, which leaves the blank category as the one reason for the refusal.
    d->amountField()->setText("5");
    submit(d);
    EXPECT_EQ(notice(), "Enter a category");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM expenses"), 0);

    // A typed "Rent" is the Rent category from then on; a blank note is none.
    const QDateTime opened = d->expenseDate();
    d->customCategoryField()->setText(" Rent ");
    d->amountField()->setText(" 12.5 ");
    d->noteField()->setPlainText("   ");
    submit(d);
    EXPECT_EQ(dialog<AddEditExpenseDialog>(), nullptr);
    EXPECT_EQ(notice(), "Expense added");
    EXPECT_EQ(text("SELECT category FROM expenses"), "Rent");
    // The typed " 12.5 " is trimmed and stored as 1250 hundredths.
    EXPECT_EQ(scalar("SELECT amount FROM expenses"), 1250);
    EXPECT_EQ(text("SELECT note FROM expenses"), "<null>");
    // The expense is recorded under the staff member who is signed in.
    EXPECT_EQ(text("SELECT user_id FROM expenses"), ada.id);
    EXPECT_EQ(scalar("SELECT expense_date FROM expenses"), opened.toSecsSinceEpoch());
}

TEST_F(ExpensesScreenTest, EditingReopensTheStoredValues) {
    addBusiness();
    addMethod("Cash", 0);
    // Neither the category nor "Old wallet" is among the known choices: "Cash" is the one method
    // added for this business.
    const QString snacks = addExpense("Office snacks", 725, daysAgo(3), "Old wallet");
    const QString other = addExpense("Other", 100, daysAgo(3));
    const QString rent = addExpense("Rent", 1250, daysAgo(3), "Cash");
    signIn(addStaff("Ada", StaffRole::admin));
    auto* screen = open();

    AddEditExpenseDialog* d = openDialog(expense(rent));
    EXPECT_EQ(d->selectedCategory(), "Rent");
    // The stored 1250 comes back with two decimals, in a form the dialog accepts again.
    EXPECT_EQ(d->amountField()->text(), "12.50");
    EXPECT_EQ(d->selectedPaymentMethod(), std::optional<QString>("Cash"));
    // Closed before the next one opens, so the lookup by type cannot return this dialog.
    d->close();
    pump();

    // A removed method is still offered, first, and stays chosen.
    d = openDialog(expense(snacks));
    // A category of the user's own has no entry in the list, so it reopens as "Other" with its
    // name in the custom field.
    EXPECT_EQ(d->selectedCategory(), "Other");
    EXPECT_EQ(d->customCategoryField()->text(), "Office snacks");
    EXPECT_EQ(d->paymentChoices(), QStringList({"Old wallet", "Cash"}));
    EXPECT_EQ(d->paymentField()->currentText(), "Old wallet");
    const QDate picked = QDate::currentDate().addDays(-5);
    d->pickDay(picked);
    submit(d);
    EXPECT_EQ(notice(), "Expense updated");
    EXPECT_EQ(text("SELECT payment_method FROM expenses WHERE id = ?", {snacks}), "Old wallet");
    // Picking a day sets the date to local midnight of that day; the noon at which the row was
    // seeded is not carried over.
    EXPECT_EQ(scalar("SELECT expense_date FROM expenses WHERE id = ?", {snacks}),
              QDateTime(picked, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
    // Editing rewrites the expense but leaves its creation time alone.
    EXPECT_EQ(scalar("SELECT created_at FROM expenses WHERE id = ?", {snacks}), 1600000000);

    // Stored exactly as "Other": saving asks for a category.
    d = openDialog(expense(other));
    EXPECT_EQ(d->selectedCategory(), "Other");
    // The custom field opens empty rather than repeating "Other", and an empty custom name is
    // refused like a blank one.
    EXPECT_TRUE(d->customCategoryField()->text().isEmpty());
    submit(d);
    EXPECT_EQ(notice(), "Enter a category");
    (void)screen;
}

}  // namespace
