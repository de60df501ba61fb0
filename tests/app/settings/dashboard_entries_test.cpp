#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "features/settings/presentation/privacy_policy_screen.h"
#include "settings_fixture.h"
#include "shell/shell_screens.h"

namespace {

class DashboardEntriesTest : public SettingsFixture {};

// The dashboard's tiles open the real screens and the feedback dialog.
TEST_F(DashboardEntriesTest, TheTilesOpenTheSettingsScreens) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    auto* dashboard =
        static_cast<DashboardScreen*>(mount(createDashboardScreen(*container, nullptr), 1280, 900));
    dashboard->open({AppIcon::tune, "App settings", {}, DashboardDestination::appSettings});
    settle();
    EXPECT_NE(window->findChild<AppSettingsScreen*>(), nullptr);
    dashboard->open({AppIcon::policy, "Privacy Policy", {}, DashboardDestination::privacyPolicy});
    settle();
    EXPECT_NE(window->findChild<PrivacyPolicyScreen*>(), nullptr);
    dashboard->open({AppIcon::policy, "Send feedback", {}, std::nullopt});
    settle();
    EXPECT_NE(dialog<QDialog>(), nullptr);
    EXPECT_EQ(dialog<QDialog>()->objectName(), "supportFeedbackDialog");
}

}  // namespace
