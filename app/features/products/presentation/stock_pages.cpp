/*
 * Opens the two stock pages over a given widget's window, using the caller's factory when there is
 * one and otherwise a placeholder page with a translated title.
 */
#include "features/products/presentation/stock_pages.h"

#include "l10n/app_localizations.h"
#include "shared/placeholder_page.h"
#include "shared/pushed_page.h"

void openStockAdjustmentScreen(QWidget* from, ProviderContainer& container,
                               const ProductStockScreens& screens) {
    // An empty std::function tests false, and calling it would throw, so the check must come
    // before the call.
    if (screens.adjustment) {
        pushPage(from, screens.adjustment(container, nullptr));
        return;
    }
    auto* page = new PlaceholderPage(
        container, [](const AppLocalizations& t) { return t.stockAdjustmentTitle(); }, true);
    page->setObjectName(QStringLiteral("stockAdjustmentScreen"));
    pushPage(from, page);
}

void openProductStockHistoryScreen(QWidget* from, ProviderContainer& container,
                                   const ProductStockScreens& screens,
                                   const ProductEntity& product) {
    if (screens.history) {
        pushPage(from, screens.history(container, nullptr, product));
        return;
    }
    // The title callback outlives this call, so it captures a copy of the name, not the `product`
    // reference. For a product named Tea the title ends in " · Tea".
    const QString name = product.name;
    auto* page = new PlaceholderPage(
        container,
        [name](const AppLocalizations& t) {
            return t.stockAdjustmentHistory() + QStringLiteral(" · ") + name;
        },
        true);
    page->setObjectName(QStringLiteral("productStockHistoryScreen"));
    pushPage(from, page);
}
