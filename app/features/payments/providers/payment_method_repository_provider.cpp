/*
 * Builds the payment method repository over the watched database and hands it out as a shared
 * pointer to the interface, not the implementation.
 */
#include "features/payments/providers/payment_method_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/payments/data/repositories/payment_method_repository_impl.h"

const PaymentMethodRepositoryProvider paymentMethodRepositoryProvider(
    QStringLiteral("paymentMethodRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<PaymentMethodRepository>(
            std::make_shared<PaymentMethodRepositoryImpl>(ref.watch(databaseProvider)));
    });
