/*
 * Gives each business id its own watched expense list, rebuilt when the repository provider
 * changes.
 */
#include "core/providers/expenses_stream_provider.h"

#include "core/providers/repository_providers.h"

const ExpensesForBusinessFamily expensesForBusinessProvider(
    QStringLiteral("expensesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(expenseRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
