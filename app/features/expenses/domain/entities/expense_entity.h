#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One running cost of a business; amount in major units. deletedAt is set once removed.
// A plain record; two entities are never compared by value.
struct ExpenseEntity {
    QString id;
    QString businessId;
    QString category;
    double amount = 0;
    QDateTime expenseDate;
    std::optional<QString> note;
    std::optional<QString> paymentMethod;
    std::optional<QString> userId;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
};
