#include "features/expenses/domain/expense_list_filter.h"

#include <algorithm>
#include <set>

bool isInExpensePeriod(ExpensePeriod period, const QDateTime& date, const QDateTime& now) {
    qint64 back = 0;
    switch (period) {
        case ExpensePeriod::all:
            return true;
        case ExpensePeriod::today:
            back = 0;
            break;
        case ExpensePeriod::week:
            back = 6 * 24 * 3600;
            break;
        case ExpensePeriod::month:
            back = 29 * 24 * 3600;
            break;
    }
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0), Qt::LocalTime);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(midnight.toSecsSinceEpoch() - back);
    return date.toSecsSinceEpoch() >= start.toSecsSinceEpoch();
}

ExpenseListView buildExpenseListView(const std::vector<ExpenseEntity>& expenses,
                                     ExpensePeriod period, const std::optional<QString>& category,
                                     const QDateTime& now) {
    ExpenseListView view;
    std::set<QString> distinct;
    for (const ExpenseEntity& expense : expenses) distinct.insert(expense.category);
    for (const QString& name : distinct) view.categories << name;
    std::sort(view.categories.begin(), view.categories.end(),
              [](const QString& a, const QString& b) {
                  return QString::compare(a, b, Qt::CaseSensitive) < 0;
              });
    for (const ExpenseEntity& expense : expenses) {
        if (!isInExpensePeriod(period, expense.expenseDate, now)) continue;
        if (category && expense.category != *category) continue;
        view.shown.push_back(expense);
        view.total += expense.amount;
    }
    view.count = int(view.shown.size());
    return view;
}
