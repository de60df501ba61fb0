/*
 * Gives the placeholder page its products title as a function of the texts, so the wording comes
 * from the localization passed in.
 */
#include "features/products/presentation/products_list_placeholder_page.h"

#include "l10n/app_localizations.h"

ProductsListPlaceholderPage::ProductsListPlaceholderPage(ProviderContainer& container,
                                                         QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations& texts) { return texts.products(); }, false,
          parent) {
    setObjectName(QStringLiteral("productsListScreen"));
}
