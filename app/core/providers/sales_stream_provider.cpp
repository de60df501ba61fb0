/*
 * Gives each business id its own live sales list, taken from the watched sales repository and
 * disposed automatically.
 */
#include "core/providers/sales_stream_provider.h"

#include "core/providers/repository_providers.h"

const SalesForBusinessFamily salesForBusinessProvider(
    QStringLiteral("salesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(salesRepositoryProvider)->watchSalesForBusiness(id);
    },
    /*autoDispose=*/true);
