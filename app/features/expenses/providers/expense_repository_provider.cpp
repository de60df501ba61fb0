/*
 * Provides the expense repository, built on the database that the database provider yields and
 * handed out as the ExpenseRepository interface, so readers never name the implementation.
 */
#include "features/expenses/providers/expense_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/expenses/data/repositories/expense_repository_impl.h"

const ExpenseRepositoryProvider expenseRepositoryProvider(
    QStringLiteral("expenseRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<ExpenseRepository>(
            std::make_shared<ExpenseRepositoryImpl>(ref.watch(databaseProvider)));
    });
