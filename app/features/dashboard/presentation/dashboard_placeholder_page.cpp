/*
 * Fills the shared placeholder page with the dashboard's localized title and gives it the object
 * name dashboardScreen.
 */
#include "features/dashboard/presentation/dashboard_placeholder_page.h"

#include "l10n/app_localizations.h"

DashboardPlaceholderPage::DashboardPlaceholderPage(ProviderContainer& container, QWidget* parent)
    : PlaceholderPage(
          container, [](const AppLocalizations& texts) { return texts.dashboard(); }, false,
          parent) {
    setObjectName(QStringLiteral("dashboardScreen"));
}
