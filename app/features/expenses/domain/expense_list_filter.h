#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "features/expenses/domain/entities/expense_entity.h"

// The periods of the expenses list, in the order of its chips.
enum class ExpensePeriod { today, week, month, all };

// Whether an expense dated `date` falls in `period` as of `now`: from the start of today, of
// the sixth or of the 29th local day before it (calendar days, so a change of daylight saving
// time in between moves nothing), start included, with no upper bound; every date for `all`.
bool isInExpensePeriod(ExpensePeriod period, const QDateTime& date, const QDateTime& now);

struct ExpenseListView {
    std::vector<ExpenseEntity> shown;  // in the given order
    QStringList categories;            // of all expenses, distinct, in code-unit order
    double total = 0;
    int count = 0;
};

// What the list shows of `expenses` (newest first) for a period and an exact category.
ExpenseListView buildExpenseListView(const std::vector<ExpenseEntity>& expenses,
                                     ExpensePeriod period, const std::optional<QString>& category,
                                     const QDateTime& now);
