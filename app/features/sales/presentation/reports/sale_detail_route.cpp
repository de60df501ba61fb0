#include "features/sales/presentation/reports/sale_detail_route.h"

#include "l10n/app_localizations.h"
#include "shared/placeholder_page.h"
#include "shared/pushed_page.h"

void openSaleDetailPage(ProviderContainer& container, QWidget* from, const QString& saleId) {
    // Until the sale detail screen exists, a page that names it stands in its place.
    auto* page = new PlaceholderPage(
        container, [](const AppLocalizations& t) { return t.saleNumber(); }, true);
    page->setObjectName(QStringLiteral("saleDetailPage"));
    page->setProperty("saleId", saleId);
    pushPage(from, page);
}
