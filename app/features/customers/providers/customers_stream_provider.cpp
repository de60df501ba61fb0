/*
 * Gives each business id its own customers stream, taken from the watched repository and disposed
 * of automatically when unused.
 */
#include "features/customers/providers/customers_stream_provider.h"

#include "features/customers/providers/customer_repository_provider.h"

const CustomersForBusinessFamily customersForBusinessProvider(
    QStringLiteral("customersForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(customerRepositoryProvider)->watchByBusiness(id);
    },
    /*autoDispose=*/true);
