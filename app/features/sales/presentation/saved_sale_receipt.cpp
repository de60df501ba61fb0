#include "features/sales/presentation/saved_sale_receipt.h"

#include <QPointer>
#include <QWidget>

#include "core/async/task.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/state/provider_container.h"
#include "core/utils/receipt_data.h"
#include "features/sales/presentation/sale_receipt_sheet.h"
#include "features/sales/presentation/stored_sale_receipt.h"
#include "features/sales/providers/stored_sale_loader_provider.h"
#include "l10n/app_localizations.h"
#include "shared/print_orchestration.h"
#include "shared/screen_awaits.h"

namespace {

// The returned future must end even when the view is gone before the sale is read, so the
// steps wait on the application rather than on the view. The container outlives the views it
// serves, so it is only used while the view is there.
Task<void> show(BusinessEntity business, QPointer<QWidget> view, ProviderContainer& container,
                const AppLocalizations* texts, AppConfig config,
                QFuture<std::optional<StoredSale>> loaded) {
    const BeyondScreen app = BeyondScreen::application();
    const std::optional<StoredSale> stored = co_await awaitBeyondScreen(loaded, app);
    if (!stored) throw StateError(texts->saleNotFound());
    const ReceiptData receipt = storedSaleReceipt(business, *stored, *texts, config);
    if (!view) co_return;
    QFuture<void> sheet = showSaleReceiptSheet(view, container, receipt, stored->sale.saleNumber);
    co_await awaitBeyondScreen(sheet, app);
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
    return show(business, context, container, &receiptTexts(context),
                container.read(appConfigProvider), loader.loadStoredSale(business.id, saleId))
        .future();
}
