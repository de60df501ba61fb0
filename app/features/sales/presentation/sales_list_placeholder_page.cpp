/*
 * Takes the page title from the sales entry of the texts it is given, so it follows the language.
 */
#include "features/sales/presentation/sales_list_placeholder_page.h"

#include "l10n/app_localizations.h"

SalesListPlaceholderPage::SalesListPlaceholderPage(ProviderContainer& container, QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations& texts) { return texts.sales(); }, false, parent) {
    setObjectName(QStringLiteral("salesListScreen"));
}
