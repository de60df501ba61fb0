#pragma once

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

#include "features/expenses/domain/entities/expense_entity.h"

class ProviderContainer;
class QWidget;

// The expense screens the history opens for admins and managers. They belong to the
// expenses feature, so whoever builds the history hands them in; without them the history
// shows no expense buttons and its expense rows open nothing.
struct SalesListExpenseScreens {
    std::function<QWidget*(ProviderContainer& container)> list;
    std::function<QFuture<void>(QWidget* context, ProviderContainer& container,
                                const QString& businessId, const QString& currencyCode,
                                std::optional<ExpenseEntity> existing)>
        edit;
};
