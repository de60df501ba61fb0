/*
 * Implements the customer repository over an AppDatabase that it shares ownership of, so the
 * database object lives at least as long as the repository. Writes report success or failure
 * through their futures.
 */
#pragma once

#include <memory>

#include "features/customers/domain/repositories/customer_repository.h"

class AppDatabase;

class CustomerRepositoryImpl : public CustomerRepository {
public:
    explicit CustomerRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<CustomerEntity>> watchByBusiness(QString businessId) override;
    QFuture<std::optional<CustomerEntity>> getById(QString id) override;
    QFuture<QString> create(CustomerEntity customer) override;
    QFuture<void> update(CustomerEntity customer) override;
    QFuture<void> deleteCustomer(QString businessId, QString customerId) override;

private:
    std::shared_ptr<AppDatabase> db_;
};
