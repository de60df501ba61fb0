/*
 * Gives each business id its own watched list of active payment methods, rebuilt when the
 * repository provider changes.
 */
#include "core/providers/payment_methods_stream_provider.h"

#include "core/providers/repository_providers.h"

const ActivePaymentMethodsForBusinessFamily activePaymentMethodsForBusinessProvider(
    QStringLiteral("activePaymentMethodsForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(paymentMethodRepositoryProvider)->watchActiveForBusiness(id);
    },
    /*autoDispose=*/true);
