/*
 * Implements the payment method repository on the app's database: watching gives a stream of
 * lists, the other calls a future for one piece of work.
 */
#pragma once

#include <memory>

#include "features/payments/domain/repositories/payment_method_repository.h"

class AppDatabase;

class PaymentMethodRepositoryImpl : public PaymentMethodRepository {
public:
    explicit PaymentMethodRepositoryImpl(std::shared_ptr<AppDatabase> db);

    Stream<std::vector<PaymentMethodEntity>> watchActiveForBusiness(QString businessId) override;
    QFuture<std::vector<PaymentMethodEntity>> listActiveForBusiness(QString businessId) override;
    QFuture<int64_t> create(QString businessId, QString name) override;
    QFuture<void> update(PaymentMethodEntity method) override;
    QFuture<void> softDelete(QString businessId, QString id) override;

private:
    /* Shared ownership keeps the database alive for as long as this repository exists. */
    std::shared_ptr<AppDatabase> db_;
};
