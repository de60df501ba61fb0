#pragma once

#include <QDateTime>
#include <QString>

// A named group of products with an icon. A plain record; two entities are never
// compared by value.
struct CategoryEntity {
    QString id;
    QString businessId;
    QString name;
    QString iconName = QStringLiteral("restaurant");
    QDateTime createdAt;
};
