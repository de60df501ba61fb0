/*
 * Streams one business's sales from the watched repository, so a replaced repository leads to a
 * new stream.
 */
#include "features/sales/providers/sales_stream_provider.h"

#include "features/sales/providers/sales_repository_provider.h"

const SalesForBusinessFamily salesForBusinessProvider(
    QStringLiteral("salesForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(salesRepositoryProvider)->watchSalesForBusiness(id);
    },
    /*autoDispose=*/true);
