#include <QLabel>

#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "settings_fixture.h"
#include "shared/pushed_page.h"
#include "support/ui/shown_theme.h"

namespace {

// Every label with text under `root` drawn in a colour of the other theme: dark text in the
// dark theme, light text in the light one.
QStringList staleLabels(QWidget* root, bool dark) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        const QColor color = label->palette().color(label->foregroundRole());
        const double lightness = color.toHsl().lightnessF();
        if (dark ? lightness < 0.35 : lightness > 0.8) {
            out << label->text().left(24) + QLatin1Char(' ') + color.name();
        }
    }
    return out;
}

class ThemeSwitchTest : public SettingsFixture {};

// The app settings page over the dashboard, both open while the theme changes twice.
TEST_F(ThemeSwitchTest, OpenScreensFollowEachSwitchOfTheTheme) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    auto* dashboard = mount(new DashboardScreen(*container, {}), 1280, 900);
    auto* settings = new AppSettingsScreen(*container, false);
    pushPage(dashboard, settings);
    settle();
    for (const AppTheme& theme : {AppTheme::dark(), AppTheme::light()}) {
        const bool dark = !theme.isLight();
        SCOPED_TRACE(dark ? "dark" : "light");
        showTheme(*container, theme);
        settle();
        EXPECT_EQ(staleLabels(dashboard, dark), QStringList());
        EXPECT_EQ(staleLabels(settings, dark), QStringList());
        const QString surface = theme.colorScheme.surfaceContainerLowest.name();
        EXPECT_TRUE(dashboard->statGrid()->card(0)->styleSheet().contains(surface));
        ASSERT_FALSE(dashboard->tiles().isEmpty());
        EXPECT_TRUE(dashboard->tiles().first()->styleSheet().contains(surface));
    }
}

}  // namespace
