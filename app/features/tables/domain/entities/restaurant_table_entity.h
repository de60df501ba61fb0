#pragma once

#include <QString>
#include <cstdint>

// An active dining table as the table screens see it. A plain record; two entities are
// never compared by value.
struct RestaurantTableEntity {
    QString id;
    QString name;
    int64_t tableNumber = 0;
};
