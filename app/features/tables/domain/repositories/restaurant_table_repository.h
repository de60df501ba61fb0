#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/state/stream.h"
#include "features/tables/domain/entities/restaurant_table_entity.h"

// The dining tables of a business. Names are stored trimmed; adding an active table's
// name again fails with the database's unique-constraint error.
class RestaurantTableRepository {
public:
    virtual ~RestaurantTableRepository() = default;

    // Active tables by number, then name.
    virtual QFuture<std::vector<RestaurantTableEntity>> listActive(QString businessId) = 0;
    virtual Stream<std::vector<RestaurantTableEntity>> watchActive(QString businessId) = 0;
    // Takeaway and the first two tables for a business that needs them.
    virtual QFuture<void> ensureDefaults(QString businessId) = 0;
    // Adds the table with the next free number (or revives a removed one of that name);
    // returns its id.
    virtual QFuture<QString> create(QString businessId, QString name) = 0;
    // StateError "Table not found" when there is no such table.
    virtual QFuture<void> rename(QString id, QString name) = 0;
    // Takes the table out of the lists; StateError "Table not found" when there is none.
    virtual QFuture<void> remove(QString id) = 0;
};
