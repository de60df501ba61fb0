/*
 * Reads a short first page of products apart from the full list and puts it in the catalogue model
 * when it arrives, logging a failed read instead of passing it on.
 */
#include "features/products/providers/catalogue_first_page.h"

#include <exception>

#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"
#include "core/state/provider_container.h"
#include "core/utils/when_finished.h"
#include "features/products/domain/catalogue_model.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/products/providers/products_stream_provider.h"

void readCatalogueFirstPage(ProviderContainer& container, const QString& businessId,
                            CatalogueModel* catalogue, std::function<bool()> stillWanted) {
    // Asks whether the provider exists instead of reading it, since a read would itself start the
    // whole list ahead of this page.
    if (container.exists(productsForBusinessProvider(businessId))) return;
    QFuture<ProductFirstPage> page = futureOf([&] {
        return container.read(productRepositoryProvider)
            ->firstPageOnSale(businessId, int(CatalogueModel::kFirstPage));
    });
    whenFinished(page, catalogue,
                 [catalogue, stillWanted = std::move(stillWanted)](QFuture<ProductFirstPage> read) {
                     // An empty `stillWanted` counts as yes. The check precedes result(), so a
                     // dropped page's failure is not logged either.
                     if (stillWanted && !stillWanted()) return;
                     try {
                         // result() rethrows whatever the read threw, so it has to stay inside the
                         // try.
                         ProductFirstPage first = read.result();
                         catalogue->setFirstPage(std::move(first.products),
                                                 std::move(first.categoriesInUse));
                     } catch (...) {
                         // The whole list comes all the same, with its own error if it fails
                         // too.
                         CrashLogger::recordError(std::current_exception(), QString(),
                                                  QStringLiteral("Catalogue first products"));
                     }
                 });
}
