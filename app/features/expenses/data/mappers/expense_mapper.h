/*
 * Declares the conversion from a database expense row to the domain's entity.
 */
#pragma once

#include "core/database/schema/rows/expense.h"
#include "features/expenses/domain/entities/expense_entity.h"

struct ExpenseMapper {
    static ExpenseEntity toEntity(const Expense& row);
};
