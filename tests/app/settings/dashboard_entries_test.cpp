/*
 * Checks that the dashboard leads to the real settings and business setup screens. Each test signs
 * in an admin, mounts the dashboard and hands it tiles directly through open, then looks in the
 * window for the screen's type.
 */
#include "features/business/presentation/add_business_screen.h"
#include "features/business/presentation/business_settings_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "features/settings/presentation/delete_account_screen.h"
#include "features/settings/presentation/privacy_policy_screen.h"
#include "settings_fixture.h"
#include "shell/shell_screens.h"

namespace {

class DashboardEntriesTest : public SettingsFixture {};

// The dashboard's tiles open the real screens and the feedback dialog.
TEST_F(DashboardEntriesTest, TheTilesOpenTheSettingsScreens) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    // The cast is unchecked, so it relies on the factory returning a DashboardScreen.
    auto* dashboard =
        static_cast<DashboardScreen*>(mount(createDashboardScreen(*container, nullptr), 1280, 900));
    dashboard->open({AppIcon::tune, "App settings", {}, DashboardDestination::appSettings});
    settle();
    EXPECT_NE(window->findChild<AppSettingsScreen*>(), nullptr);
    dashboard->open({AppIcon::policy, "Privacy Policy", {}, DashboardDestination::privacyPolicy});
    settle();
    EXPECT_NE(window->findChild<PrivacyPolicyScreen*>(), nullptr);
    // This tile has no destination and opens a dialog instead of a page.
    dashboard->open({AppIcon::policy, "Send feedback", {}, std::nullopt});
    settle();
    EXPECT_NE(dialog<QDialog>(), nullptr);
    EXPECT_EQ(dialog<QDialog>()->objectName(), "supportFeedbackDialog");
}

TEST_F(DashboardEntriesTest, TheTilesOpenTheBusinessSetupScreens) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    auto* dashboard =
        static_cast<DashboardScreen*>(mount(createDashboardScreen(*container, nullptr), 1280, 900));
    // The three are opened without settling in between, so each later one starts from a dashboard
    // that already has a page over it.
    dashboard->open(
        {AppIcon::storefront, "Business settings", {}, DashboardDestination::businessSettings});
    dashboard->open({AppIcon::addBusiness, "Add business", {}, DashboardDestination::addBusiness});
    dashboard->open(
        {AppIcon::deleteForever, "Delete Account", {}, DashboardDestination::deleteAccount});
    settle();
    // findChild matches by type and also finds covered pages: this proves that all three exist
    // together, not which one is on top.
    EXPECT_NE(window->findChild<BusinessSettingsScreen*>(), nullptr);
    EXPECT_NE(window->findChild<AddBusinessScreen*>(), nullptr);
    EXPECT_NE(window->findChild<DeleteAccountScreen*>(), nullptr);
}

}  // namespace
