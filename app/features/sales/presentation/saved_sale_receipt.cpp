#include "features/sales/presentation/saved_sale_receipt.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <memory>

#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/state/provider_container.h"
#include "core/utils/receipt_data.h"
#include "core/utils/when_finished.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "features/sales/presentation/stored_sale_receipt.h"
#include "features/sales/providers/stored_sale_loader_provider.h"
#include "l10n/app_localizations.h"
#include "shared/print_orchestration.h"

namespace {

using Promise = std::shared_ptr<QPromise<void>>;

void finish(const Promise& promise, std::exception_ptr error = nullptr) {
    if (error) promise->setException(error);
    promise->finish();
}

// The returned future must end even when the view is gone before the sale is read, so the
// steps wait on the application rather than on the view. The container outlives the views it
// serves, so it is only used while the view is there.
QFuture<void> show(const BusinessEntity& business, QWidget* context, ProviderContainer& container,
                   QFuture<std::optional<StoredSale>> loaded) {
    const AppConfig config = container.read(appConfigProvider);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QPointer<QWidget> view = context;
    const AppLocalizations* texts = &receiptTexts(context);
    whenFinished(
        loaded, QCoreApplication::instance(),
        [promise, view, texts, business, config,
         &container](QFuture<std::optional<StoredSale>> done) {
            try {
                const std::optional<StoredSale> stored = done.result();
                if (!stored) throw StateError(texts->saleNotFound());
                const ReceiptData receipt = storedSaleReceipt(business, *stored, *texts, config);
                if (!view) return finish(promise);
                whenFinished(
                    showSaleReceiptSheet(view, container, receipt, stored->sale.saleNumber),
                    QCoreApplication::instance(), [promise](QFuture<void> sheet) {
                        try {
                            sheet.waitForFinished();
                            finish(promise);
                        } catch (...) {
                            finish(promise, std::current_exception());
                        }
                    });
            } catch (...) {
                finish(promise, std::current_exception());
            }
        });
    return promise->future();
}

}  // namespace

QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, const QString& saleId) {
    return showSavedSaleReceipt(business, context, container,
                                *container.read(storedSaleLoaderProvider), saleId);
}

QFuture<void> showSavedSaleReceipt(const BusinessEntity& business, QWidget* context,
                                   ProviderContainer& container, StoredSaleLoader& loader,
                                   const QString& saleId) {
    return show(business, context, container, loader.loadStoredSale(business.id, saleId));
}
