#pragma once

#include <QFuture>
#include <QString>
#include <vector>

#include "core/state/stream.h"
#include "features/payments/domain/entities/payment_method_entity.h"

// The payment methods of a business. Removal is soft; lists hold active methods only.
// Validation failures are plain errors with these messages: "Name is required",
// "A payment method with this name already exists", "Keep at least one payment method".
class PaymentMethodRepository {
public:
    virtual ~PaymentMethodRepository() = default;

    // Active methods by sort order.
    virtual Stream<std::vector<PaymentMethodEntity>> watchActiveForBusiness(QString businessId) = 0;
    virtual QFuture<std::vector<PaymentMethodEntity>> listActiveForBusiness(QString businessId) = 0;
    // Adds the trimmed name after the last active method; returns SQLite's row number.
    virtual QFuture<int64_t> create(QString businessId, QString name) = 0;
    // Rewrites the method with the trimmed name and the entity's sort order and removal
    // time. StateError "Payment method not found" when the business has no such method.
    virtual QFuture<void> update(PaymentMethodEntity method) = 0;
    // Removes an active method; at least one must stay. An already removed method stays as
    // it is; StateError "Payment method not found" when the business has no such method.
    virtual QFuture<void> softDelete(QString businessId, QString id) = 0;
};
