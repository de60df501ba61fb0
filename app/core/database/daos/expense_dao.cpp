/*
 * Keeps expenses in two layers: the static functions hold the SQL and run inside a session the
 * caller already has, while the member functions hand the same work to the database and return a
 * future or a stream.
 */
#include "core/database/daos/expense_dao.h"

#include <QDateTime>

#include "core/database/app_database.h"

std::vector<Expense> ExpenseDao::listByBusiness(DbSession& s, const QString& businessId) {
    // Expenses with the same date fall back to rowid order, so the list does not shuffle between
    // reads.
    return s.selectRows<Expense>(
        QStringLiteral("SELECT * FROM expenses WHERE business_id = ? AND deleted_at IS NULL "
                       "ORDER BY expense_date DESC, rowid ASC"),
        {businessId});
}

int64_t ExpenseDao::insertExpense(DbSession& s, const ExpensesCompanion& changeSet) {
    return s.insert(changeSet);
}

bool ExpenseDao::updateExpense(DbSession& s, const ExpensesCompanion& changeSet) {
    return s.replace(changeSet);
}

void ExpenseDao::softDeleteById(DbSession& s, const QString& id) {
    // The removal is an update by id; when no row matches, nothing is written and the caller is
    // not told.
    const QDateTime now = s.clock().now();
    ExpensesCompanion::Fields removed;
    removed.updatedAt = now;
    removed.deletedAt = std::optional<QDateTime>(now);
    s.update(ExpensesCompanion(std::move(removed)), QStringLiteral("id = ?"), {id});
}

std::optional<Expense> ExpenseDao::getById(DbSession& s, const QString& id) {
    // Unlike listByBusiness this has no deleted_at filter, so a removed expense is still found.
    return s.selectFirstRow<Expense>(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
}

Stream<std::vector<Expense>> ExpenseDao::watchByBusiness(QString businessId) {
    // The id is captured by value because the query outlives this call.
    return db_.watch({QStringLiteral("expenses")},
                     [businessId](DbSession& s) { return listByBusiness(s, businessId); });
}

QFuture<int64_t> ExpenseDao::insertExpense(ExpensesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertExpense(s, changeSet); });
}

QFuture<bool> ExpenseDao::updateExpense(ExpensesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return updateExpense(s, changeSet); });
}

QFuture<void> ExpenseDao::softDeleteById(QString id) {
    return db_.run([id](DbSession& s) { softDeleteById(s, id); });
}

QFuture<std::optional<Expense>> ExpenseDao::getById(QString id) {
    return db_.run([id](DbSession& s) { return getById(s, id); });
}
