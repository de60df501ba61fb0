/*
 * A placeholder page titled with the localized kitchen role; it sets the same object name as
 * KitchenDisplayScreen, so a lookup by name finds either.
 */
#include "features/kitchen/presentation/kitchen_display_placeholder_page.h"

#include "l10n/app_localizations.h"

KitchenDisplayPlaceholderPage::KitchenDisplayPlaceholderPage(ProviderContainer& container,
                                                             QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations& texts) { return texts.kitchenRole(); }, false,
          parent) {
    setObjectName(QStringLiteral("kitchenDisplayScreen"));
}
