/*
 * Works out what the expenses list shows: a period test on dates, and a view with the matching
 * expenses, their total and count, and the categories to choose from. It takes the current time as
 * an argument and keeps no state.
 */
#include "features/expenses/domain/expense_list_filter.h"

#include <algorithm>
#include <set>

#include "core/utils/local_day.h"

bool isInExpensePeriod(ExpensePeriod period, const QDateTime& date, const QDateTime& now) {
    int days = 1;
    switch (period) {
        case ExpensePeriod::all:
            return true;
        case ExpensePeriod::today:
            days = 1;
            break;
        case ExpensePeriod::week:
            days = 7;
            break;
        case ExpensePeriod::month:
            days = 30;
            break;
    }
    // For a month with now on 30 June, the range starts at the beginning of 1 June.
    return date >= localDaysEndingToday(days, now).from;
}

ExpenseListView buildExpenseListView(const std::vector<ExpenseEntity>& expenses,
                                     ExpensePeriod period, const std::optional<QString>& category,
                                     const QDateTime& now) {
    ExpenseListView view;
    std::set<QString> distinct;
    // Taken from all expenses before filtering, so choosing a period or category does not take
    // away the other choices.
    for (const ExpenseEntity& expense : expenses) distinct.insert(expense.category);
    for (const QString& name : distinct) view.categories << name;
    std::sort(view.categories.begin(), view.categories.end(),
              [](const QString& a, const QString& b) {
                  return QString::compare(a, b, Qt::CaseSensitive) < 0;
              });
    for (const ExpenseEntity& expense : expenses) {
        if (!isInExpensePeriod(period, expense.expenseDate, now)) continue;
        // An exact match, case included: "rent" is not shown under "Rent".
        if (category && expense.category != *category) continue;
        view.shown.push_back(expense);
        view.total += expense.amount;
    }
    view.count = int(view.shown.size());
    return view;
}
