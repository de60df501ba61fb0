/*
 * Turns a stock shortage into an error notice on the view: with a known stock count it names that
 * count and the quantity wanted, otherwise it calls the product unavailable.
 */
#include "features/sales/presentation/register/register_road.h"

#include "features/sales/presentation/register/register_ui.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"

void showRegisterStockShortage(QWidget* view, ProviderContainer& container,
                               const StockShortage& gap) {
    const AppLocalizations& t = registerTexts(view);
    AppSnackBar::error(view, container,
                       gap.inStock ? t.notEnoughStockForProduct(gap.name, *gap.inStock, gap.wanted)
                                   : t.productNoLongerAvailable(gap.name));
}
