#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/database/schema/companions/expenses_companion.h"
#include "core/database/schema/rows/expense.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The expenses table. Expenses are removed softly (deleted_at); lists skip removed ones.
class ExpenseDao {
public:
    explicit ExpenseDao(AppDatabase& db) : db_(db) {}

    // Expenses not removed, newest expense date first.
    Stream<std::vector<Expense>> watchByBusiness(QString businessId);
    // Returns SQLite's row number of the new row.
    QFuture<int64_t> insertExpense(ExpensesCompanion changeSet);
    // Whole-row replacement: absent columns with a default go back to it ("pending").
    QFuture<bool> updateExpense(ExpensesCompanion changeSet);
    // Sets updated_at and deleted_at to the same current time.
    QFuture<void> softDeleteById(QString id);
    QFuture<std::optional<Expense>> getById(QString id);

    static std::vector<Expense> listByBusiness(DbSession& s, const QString& businessId);
    static int64_t insertExpense(DbSession& s, const ExpensesCompanion& changeSet);
    static bool updateExpense(DbSession& s, const ExpensesCompanion& changeSet);
    static void softDeleteById(DbSession& s, const QString& id);
    static std::optional<Expense> getById(DbSession& s, const QString& id);

private:
    AppDatabase& db_;
};
