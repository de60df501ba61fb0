#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/state/stream.h"
#include "features/customers/domain/entities/customer_entity.h"

// The customers of a business. A deleted customer leaves a tombstone for the sync.
class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;

    // The walk-in customer first, then by name in byte order.
    virtual Stream<std::vector<CustomerEntity>> watchByBusiness(QString businessId) = 0;
    virtual QFuture<std::optional<CustomerEntity>> getById(QString id) = 0;
    // Stores the entity as it is (nones as NULL) under a new id, which is returned.
    virtual QFuture<QString> create(CustomerEntity customer) = 0;
    // Rewrites the whole row, which becomes pending. StateError "Customer not found" when
    // the business has no such customer.
    virtual QFuture<void> update(CustomerEntity customer) = 0;
    // Deletes the business's customer and queues its tombstone, in one transaction.
    // StateError "Customer not found" (nothing written) when the business has no such
    // customer.
    virtual QFuture<void> deleteCustomer(QString businessId, QString customerId) = 0;
};
