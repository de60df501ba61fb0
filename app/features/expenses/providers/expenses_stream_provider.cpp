/*
 * Gives each business id its own stream of expenses, taken from the repository's watchByBusiness()
 * and marked for automatic disposal.
 */
#include "features/expenses/providers/expenses_stream_provider.h"

#include "features/expenses/providers/expense_repository_provider.h"

const ExpensesForBusinessFamily expensesForBusinessProvider(
    QStringLiteral("expensesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(expenseRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
