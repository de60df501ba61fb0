/*
 * Builds a PlaceholderPage titled "POS", the same in every language, under the object name
 * posScreen.
 */
#include "features/sales/presentation/pos_placeholder_page.h"

#include "l10n/app_localizations.h"

PosPlaceholderPage::PosPlaceholderPage(ProviderContainer& container, QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations&) { return QStringLiteral("POS"); }, false, parent) {
    setObjectName(QStringLiteral("posScreen"));
}
