/*
 * Gives the shared placeholder page a localised title and the same object name as
 * StaffProfileScreen, so a lookup by name finds either.
 */
#include "features/staff/presentation/staff_profile_placeholder_page.h"

#include "l10n/app_localizations.h"

StaffProfilePlaceholderPage::StaffProfilePlaceholderPage(ProviderContainer& container,
                                                         QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations& texts) { return texts.profile(); }, true, parent) {
    setObjectName(QStringLiteral("staffProfileScreen"));
}
