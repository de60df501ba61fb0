#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/expenses/domain/entities/expense_entity.h"

// The expenses of a business. Removal is soft; lists skip removed expenses. Validation
// failures are plain errors, checked in this order: "Category is required", "Amount must
// be greater than zero".
class ExpenseRepository {
public:
    virtual ~ExpenseRepository() = default;

    // Expenses not removed, newest expense date first.
    virtual Stream<std::vector<ExpenseEntity>> watchByBusiness(QString businessId) = 0;
    // Stores the trimmed category and note (a blank note as none); returns the new id.
    virtual QFuture<QString> create(QString businessId, QString category, QDateTime expenseDate,
                                    std::optional<QString> note,
                                    std::optional<QString> paymentMethod, double amount,
                                    std::optional<QString> userId) = 0;
    // Rewrites the expense with the entity's values and a new updatedAt. StateError
    // "Expense not found" when the business has no such expense.
    virtual QFuture<void> update(ExpenseEntity expense) = 0;
    // Removes an expense of the business; one already removed stays as it is. StateError
    // "Expense not found" when the business has no such expense.
    virtual QFuture<void> softDelete(QString businessId, QString id) = 0;
};
