/*
 * Gives each business id its own watched customer list, taken from the repository and rebuilt when
 * that provider changes.
 */
#include "core/providers/customers_stream_provider.h"

#include "core/providers/repository_providers.h"

const CustomersForBusinessFamily customersForBusinessProvider(
    QStringLiteral("customersForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(customerRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
