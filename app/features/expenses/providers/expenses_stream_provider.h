#pragma once

#include <vector>

#include "core/state/provider_family.h"
#include "core/state/stream_provider.h"
#include "features/expenses/domain/entities/expense_entity.h"

// The expenses of a business (key: business id) not removed, newest expense date first.
using ExpensesForBusinessProvider = StreamProvider<std::vector<ExpenseEntity>>;
using ExpensesForBusinessFamily = ProviderFamily<ExpensesForBusinessProvider>;
extern const ExpensesForBusinessFamily expensesForBusinessProvider;
