#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A customer of a business; the walk-in customer stands for the anonymous buyer. A plain
// record; two entities are never compared by value.
struct CustomerEntity {
    QString id;
    QString businessId;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> note;
    bool isWalkIn = false;
    QDateTime createdAt;
};
