/*
 * Changes the theme while screens are open and checks that what they already show takes the new
 * colours. One test sets the theme from outside with showTheme, over a dashboard with the settings
 * page pushed on it; the other clicks the settings page's own segments inside a running
 * TallymarApp. Label palettes, stylesheet text and the pixels of an icon are the evidence, read
 * after settle() has followed the change.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/config/user_preferences.h"
#include "desktop/system_color_scheme.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "settings_fixture.h"
#include "shared/management_page.h"
#include "shared/pushed_page.h"
#include "startup/tallymar_app.h"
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
        // The limits leave a band that passes in both themes: a mid-tone of lightness 0.5 is not
        // reported in either, while black (0.0) is stale in the dark theme and white (1.0) in the
        // light one.
        if (dark ? lightness < 0.35 : lightness > 0.8) {
            out << label->text().left(24) + QLatin1Char(' ') + color.name();
        }
    }
    return out;
}

// The mean colour of the icon's opaque pixels.
QColor drawnColour(const QAbstractButton* button) {
    const QImage image =
        button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves out the soft edge of the shape, whose pixels are partly transparent; 200 of
            // 255 still counts as opaque.
            if (c.alpha() < 200) continue;
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    }
    // An icon with no opaque pixel gives an invalid colour instead of a division by zero.
    return n == 0 ? QColor() : QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

class LightDevice : public SystemColorScheme {
public:
    bool prefersDark() const override { return false; }
};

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
        // The cards take their background from a stylesheet, which the label check cannot see, so
        // the surface colour's "#rrggbb" name is looked for in its text.
        const QString surface = theme.colorScheme.surfaceContainerLowest.name();
        EXPECT_TRUE(dashboard->statGrid()->card(0)->styleSheet().contains(surface));
        ASSERT_FALSE(dashboard->tiles().isEmpty());
        EXPECT_TRUE(dashboard->tiles().first()->styleSheet().contains(surface));
    }
}

// The app settings page stays open while its own segments switch the theme, dark and back to
// light: its back arrow is drawn in the text colour of each theme in turn.
TEST_F(ThemeSwitchTest, AnOpenPagesBackArrowFollowsTheTheme) {
    // Stored before the app is built; LightDevice answers light, so preference and device disagree
    // at the start.
    store->setString(kThemeModePreferenceKey, QStringLiteral("dark"));
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    TallymarApp app(*container, TallymarAppEnvironment{std::make_shared<LightDevice>(),
                                                       QList<QLocale>{QLocale("en")}, true});
    app.resize(1280, 800);
    app.show();
    settle();
    auto* settings = new AppSettingsScreen(*container, false);
    pushPage(app.appView(), settings);
    settle();
    // Fetched once and read after each switch: the same button must be recoloured in place, since
    // replacing it would leave this pointer dangling.
    QAbstractButton* back = settings->page()->backButton();
    ASSERT_TRUE(back->isVisible());
    for (const char* segment :
         {"themeSegmentDark", "themeSegmentLight", "themeSegmentDark", "themeSegmentLight"}) {
        SCOPED_TRACE(segment);
        QTest::mouseClick(settings->findChild<QPushButton*>(QString::fromLatin1(segment)),
                          Qt::LeftButton);
        settle();
        const AppTheme theme = app.isDarkTheme() ? AppTheme::dark() : AppTheme::light();
        // Stops here if the click did not take effect, because the expected text colour below is
        // derived from isDarkTheme() itself.
        ASSERT_EQ(app.isDarkTheme(), QByteArray(segment).endsWith("Dark"));
        const QColor drawn = drawnColour(back);
        const QColor text = theme.colorScheme.onSurface;
        EXPECT_LT(std::abs(drawn.lightnessF() - text.lightnessF()), 0.1)
            << drawn.name().toStdString() << " for " << text.name().toStdString();
    }
    settings->close();
    settle();
}

}  // namespace
