#include "features/products/presentation/stock_pages.h"

#include "l10n/app_localizations.h"
#include "shared/placeholder_page.h"
#include "shared/pushed_page.h"

void openStockAdjustmentScreen(QWidget* from, ProviderContainer& container) {
    auto* page = new PlaceholderPage(
        container, [](const AppLocalizations& t) { return t.stockAdjustmentTitle(); }, true);
    page->setObjectName(QStringLiteral("stockAdjustmentScreen"));
    pushPage(from, page);
}

void openProductStockHistoryScreen(QWidget* from, ProviderContainer& container,
                                   const ProductEntity& product) {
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
