/*
 * Checks how the root widget turns stored preferences and device settings into language, layout
 * direction, title and theme, and how it reacts when these change while it is alive. A test writes
 * to store_, builds a ProviderContainer and then a TallymarApp on it, and reads the result from
 * the app and from application-wide Qt state such as the palette and the layout direction. Changes
 * to a living app go through the container's notifiers, a ThemeChange event or the invalidation of
 * a provider. Because the palette and direction belong to the application and not to one window,
 * they can outlast the app that set them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include "core/config/app_config.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/app_reload_token_provider.h"
#include "core/providers/preferences_providers.h"
#include "frame_fixture.h"
#include "l10n/app_localizations_scope.h"
#include "startup/tallymar_app.h"
#include "support/ui/closed_sync_server.h"
#include "ui/theme/app_style_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Flipping dark tells nobody: the app learns of it only when it asks again, so a test has to send
// the change event itself.
class FakeColorScheme : public SystemColorScheme {
public:
    bool dark = false;
    bool prefersDark() const override { return dark; }
};

class RootViewTest : public FrameFixture {
protected:
    // The app gets the same scheme_ object the test holds, so a test can change the system look
    // after the app is built. The last field is false here; the test that expects the fade overlay
    // builds its own environment with true.
    TallymarAppEnvironment environment(QList<QLocale> device = {QLocale(QStringLiteral("en"))}) {
        return TallymarAppEnvironment{scheme_, std::move(device), false};
    }
    static QColor windowColor() { return QApplication::palette().color(QPalette::Window); }
    static QColor windowColorOf(const AppTheme& theme) {
        return appPalette(theme).color(QPalette::Window);
    }

    std::shared_ptr<FakeColorScheme> scheme_ = std::make_shared<FakeColorScheme>();
};

TEST_F(RootViewTest, ChoosesTheLanguageFromThePreferenceOrTheDevice) {
    struct Case {
        const char* stored;  // null: never set
        QStringList device;
        const char* shown;
    };
    // The null row has to stay first: all rows share one store and nothing removes the key again.
    // Device languages are tried in order, so "it", "fr" gives fr; with no supported one the
    // result is ar. "pt-BR" matches on its language alone. "EN" is not taken as a stored choice,
    // so the device's es wins.
    const Case cases[] = {
        {nullptr, {"it", "fr"}, "fr"}, {"system", {"it"}, "ar"}, {"system", {"pt-BR", "en"}, "pt"},
        {"de", {"fr"}, "de"},          {"EN", {"es"}, "es"},
    };
    for (const Case& c : cases) {
        if (c.stored != nullptr)
            store_->setString(kLocalePreferenceKey, QString::fromLatin1(c.stored));
        QList<QLocale> device;
        for (const QString& name : c.device) device.append(QLocale(name));
        ProviderContainer container({closedSyncServerOptions()});
        TallymarApp app(container, environment(device));
        EXPECT_EQ(app.localizations().texts().localeName(), QString::fromLatin1(c.shown))
            << c.device.join(',').toStdString();
        const Qt::LayoutDirection expected =
            QString::fromLatin1(c.shown) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(QGuiApplication::layoutDirection(), expected) << c.shown;
        EXPECT_EQ(app.layoutDirection(), expected) << c.shown;
    }
}

TEST_F(RootViewTest, QtsStandardControlsSpeakTheAppsLanguage) {
    // Asks for one of Qt's own strings, not the app's, so the answer depends on which Qt
    // translation is installed at the moment of the call.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const std::pair<const char*, const char*> cases[] = {
        {"de", "Abbrechen"}, {"fr", "Annuler"}, {"en", "Cancel"}};
    for (const auto& [code, text] : cases) {
        store_->setString(kLocalePreferenceKey, QString::fromLatin1(code));
        ProviderContainer container({closedSyncServerOptions()});
        TallymarApp app(container, environment());
        EXPECT_EQ(cancel(), QString::fromUtf8(text)) << code;
    }
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));  // gone with the root view
}

TEST_F(RootViewTest, TheTitleIsTheDisplayNameInEveryLanguageAndFlavour) {
    for (const AppConfig& config : {AppConfig::retail(), AppConfig::restaurant()}) {
        for (const char* code : {"ar", "de", "en", "es", "fr", "pt"}) {
            store_->setString(kLocalePreferenceKey, QString::fromLatin1(code));
            ProviderContainer container(
                {appConfigProvider.overrideWithValue(config), closedSyncServerOptions()});
            TallymarApp app(container, environment());
            EXPECT_EQ(app.windowTitle(), QStringLiteral("Tallymar")) << code;
            EXPECT_EQ(app.windowTitle(), config.displayName);
        }
    }
}

TEST_F(RootViewTest, AppliesTheThemePreferenceAndFollowsTheSystemWhenAsked) {
    struct Case {
        const char* stored;
        bool systemDark;
        bool dark;
    };
    // Only "system" looks at the system: unset and the unknown "sepia" both give light although
    // the system is dark, and "dark" holds although the system is light.
    const Case cases[] = {
        {nullptr, true, false}, {"light", true, false},   {"dark", false, true},
        {"system", true, true}, {"system", false, false}, {"sepia", true, false},
    };
    for (const Case& c : cases) {
        if (c.stored != nullptr)
            store_->setString(kThemeModePreferenceKey, QString::fromLatin1(c.stored));
        scheme_->dark = c.systemDark;
        ProviderContainer container({closedSyncServerOptions()});
        TallymarApp app(container, environment());
        EXPECT_EQ(app.isDarkTheme(), c.dark) << (c.stored ? c.stored : "unset");
        EXPECT_EQ(container.read(appThemeProvider).isLight(), !c.dark);
        EXPECT_EQ(windowColor(), windowColorOf(c.dark ? AppTheme::dark() : AppTheme::light()));
    }
}

TEST_F(RootViewTest, FollowsTheSystemLookWhenItChanges) {
    store_->setString(kThemeModePreferenceKey, QStringLiteral("system"));
    ProviderContainer container({closedSyncServerOptions()});
    TallymarApp app(container, environment());
    ASSERT_FALSE(app.isDarkTheme());
    scheme_->dark = true;
    // sendEvent delivers before it returns, so the new theme can be checked at once without
    // pumping events.
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(&app, &themeChange);
    EXPECT_TRUE(app.isDarkTheme());
    EXPECT_FALSE(container.read(appThemeProvider).isLight());
    EXPECT_EQ(windowColor(), windowColorOf(AppTheme::dark()));
}

TEST_F(RootViewTest, ThemeAndLanguageChangesKeepEveryScreen) {
    ProviderContainer container({closedSyncServerOptions()});
    TallymarApp app(container,
                    TallymarAppEnvironment{scheme_, QList<QLocale>{QLocale("en")}, true});
    app.resize(800, 600);
    app.show();
    // A QPointer turns null when its widget is destroyed, so the test can tell a kept view from a
    // rebuilt one even if the new one had the same address.
    QPointer<QWidget> view = app.appView();
    ASSERT_NE(view, nullptr);
    // The spy is in place before the theme changes, so a count of 1 at the end also shows that the
    // theme change did not announce a new language.
    QSignalSpy languageChanged(&app.localizations(), &AppLocalizationsScope::languageChanged);

    notifierOf(container, appThemeModePreferenceProvider)
        .setPreference(AppThemeModePreference::dark);
    EXPECT_TRUE(app.isDarkTheme());
    // The old look lies over the new one while it fades out.
    EXPECT_NE(app.findChild<QWidget*>(QStringLiteral("themeFadeOverlay")), nullptr);
    notifierOf(container, appLocalePreferenceProvider).setPreference(AppLocalePreference::arabic);
    EXPECT_EQ(app.localizations().texts().localeName(), QStringLiteral("ar"));
    EXPECT_EQ(app.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(languageChanged.count(), 1);
    EXPECT_EQ(app.appView(), view.data());
    EXPECT_FALSE(view.isNull());
    EXPECT_EQ(view->geometry(), app.rect());
    // Arabic has turned the whole application right to left; later tests in this process should
    // not start from that.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(RootViewTest, ANewReloadTokenRebuildsTheAppView) {
    int token = 0;
    // The provider reads token by reference, but a new number has no effect until the provider is
    // invalidated and runs again.
    ProviderContainer container(
        {appReloadTokenProvider.overrideWith([&token](Ref&) { return token; }),
         closedSyncServerOptions()});
    TallymarApp app(container, environment());
    QPointer<QWidget> first = app.appView();
    container.invalidate(appReloadTokenProvider);
    EXPECT_EQ(app.appView(), first.data());  // the same token keeps the view
    token = 1;
    container.invalidate(appReloadTokenProvider);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(app.appView(), nullptr);
}

}  // namespace
