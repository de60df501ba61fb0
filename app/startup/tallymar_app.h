#pragma once

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "desktop/system_color_scheme.h"

class AppLocalizationsScope;
class QTranslator;

// What the root view reads from the device; tests give their own.
struct TallymarAppEnvironment {
    std::shared_ptr<SystemColorScheme> colorScheme;
    // The device's preferred languages, most preferred first; none reads the system's.
    std::optional<QList<QLocale>> deviceLocales;
    bool animateThemeChanges = true;

    static TallymarAppEnvironment desktop();
};

// The root view. It applies the theme and the language preferences to the whole app, titles
// the app with the build's display name, and shows the app view keyed on the reload token: a
// new token discards every screen and builds them again, while a change of theme or language
// keeps every screen and its state (the language reaches them through languageChanged).
class TallymarApp : public QWidget {
public:
    static constexpr int kThemeFadeMilliseconds = 200;

    explicit TallymarApp(ProviderContainer& container,
                         TallymarAppEnvironment environment = TallymarAppEnvironment::desktop(),
                         QWidget* parent = nullptr);
    ~TallymarApp() override;

    bool isDarkTheme() const { return dark_.value_or(false); }
    AppLocalizationsScope& localizations() const { return *localizations_; }
    QWidget* appView() const { return appView_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyTheme(bool dark);
    void fadeFromCurrentLook();
    void applyLanguage();
    void loadToolkitTexts(const QLocale& locale);
    void mountAppView(int token);

    ProviderContainer& container_;
    TallymarAppEnvironment environment_;
    AppLocalizationsScope* localizations_;
    QPointer<QWidget> appView_;
    std::optional<int> token_;
    std::optional<bool> dark_;
    // Qt's own texts of its standard controls and dialogs, in the app's language.
    std::unique_ptr<QTranslator> toolkitTexts_;
    std::optional<QLocale> toolkitLocale_;
    std::vector<ProviderSubscription> subscriptions_;
};
