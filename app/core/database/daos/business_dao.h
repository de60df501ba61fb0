#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/database/schema/companions/businesses_companion.h"
#include "core/database/schema/rows/businesses_data.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The businesses table. Member functions run as jobs of the database; the static ones
// are the same statements for code already inside a job or transaction.
class BusinessDao {
public:
    explicit BusinessDao(AppDatabase& db) : db_(db) {}

    QFuture<std::optional<BusinessesData>> getById(QString id);
    // Every business in storage order.
    QFuture<std::vector<BusinessesData>> all();
    // The same list, now and after every write to businesses.
    Stream<std::vector<BusinessesData>> watchAll();
    // The change set's id, or a new UUID when it has none.
    QFuture<QString> insertBusiness(BusinessesCompanion changeSet);
    // Writes the change set's present columns to the row with its id; the count of rows
    // changed. A change set without an id fails at once (ArgumentError), writing nothing.
    QFuture<int> updateBusiness(BusinessesCompanion changeSet);

    static std::optional<BusinessesData> getById(DbSession& s, const QString& id);
    static std::vector<BusinessesData> all(DbSession& s);
    static QString insertBusiness(DbSession& s, const BusinessesCompanion& changeSet);
    static int updateBusiness(DbSession& s, const BusinessesCompanion& changeSet);

private:
    AppDatabase& db_;
};
