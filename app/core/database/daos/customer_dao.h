#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/database/schema/companions/customers_companion.h"
#include "core/database/schema/rows/customer.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The customers table; every business has one walk-in customer.
class CustomerDao {
public:
    explicit CustomerDao(AppDatabase& db) : db_(db) {}

    // The walk-in customer first, then by name in byte order (capitals first).
    Stream<std::vector<Customer>> watchByBusiness(QString businessId);
    QFuture<std::optional<Customer>> getWalkInForBusiness(QString businessId);
    // Inserts "Walk-In Customer" when the business has no walk-in customer yet.
    QFuture<void> seedWalkInForBusiness(QString businessId);
    QFuture<QString> insertCustomer(CustomersCompanion changeSet);
    // Whole-row replacement: absent columns with a default go back to it ("pending").
    QFuture<bool> updateCustomer(CustomersCompanion changeSet);
    QFuture<std::optional<Customer>> getById(QString id);
    QFuture<int> deleteCustomer(QString id);

    static std::vector<Customer> listByBusiness(DbSession& s, const QString& businessId);
    static std::optional<Customer> getWalkInForBusiness(DbSession& s, const QString& businessId);
    static void seedWalkInForBusiness(DbSession& s, const QString& businessId);
    static QString insertCustomer(DbSession& s, const CustomersCompanion& changeSet);
    static bool updateCustomer(DbSession& s, const CustomersCompanion& changeSet);
    static std::optional<Customer> getById(DbSession& s, const QString& id);
    static int deleteCustomer(DbSession& s, const QString& id);

private:
    AppDatabase& db_;
};
