/*
 * Turns a business id into a live stream of that business's active payment methods, taken from the
 * watched repository, with autoDispose on.
 */
#include "features/payments/providers/payment_methods_stream_provider.h"

#include "features/payments/providers/payment_method_repository_provider.h"

const ActivePaymentMethodsForBusinessFamily activePaymentMethodsForBusinessProvider(
    QStringLiteral("activePaymentMethodsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(paymentMethodRepositoryProvider)->watchActiveForBusiness(id);
    },
    /*autoDispose=*/true);
