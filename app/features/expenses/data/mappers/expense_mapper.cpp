/*
 * Turns a stored expense row into the domain entity, copying each value unchanged.
 */
#include "features/expenses/data/mappers/expense_mapper.h"

ExpenseEntity ExpenseMapper::toEntity(const Expense& row) {
    // Filled by position, so the order must be that of ExpenseEntity's fields; neighbours share
    // types, and a swap would still compile.
    return ExpenseEntity{row.id(),          row.businessId(), row.category(),      row.amount(),
                         row.expenseDate(), row.note(),       row.paymentMethod(), row.userId(),
                         row.createdAt(),   row.updatedAt(),  row.deletedAt()};
}
