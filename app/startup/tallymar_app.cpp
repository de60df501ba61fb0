/*
 * Applies the window title, theme and language to the whole application and mounts the view below
 * them. Four provider subscriptions and the system's theme change lead to rebuild, which goes
 * through all the steps each time. Most steps compare with what they last applied (dark_,
 * toolkitLocale_, token_), so a change of theme or language leaves the mounted view in place. Only
 * a new reload token replaces it.
 */
#include "tallymar_app.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QPropertyAnimation>
#include <QTranslator>

#include "core/config/user_preferences.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/app_reload_token_provider.h"
#include "core/providers/preferences_providers.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_theme_switch.h"
#include "shell/app_session_gate.h"
#include "startup/sync_bootstrap.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

TallymarAppEnvironment TallymarAppEnvironment::desktop() {
    return TallymarAppEnvironment{desktopColorScheme(), std::nullopt, true};
}

TallymarApp::TallymarApp(ProviderContainer& container, TallymarAppEnvironment environment,
                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      environment_(std::move(environment)),
      localizations_(environment_.deviceLocales
                         ? new AppLocalizationsScope(*environment_.deviceLocales, this)
                         : new AppLocalizationsScope(this)) {
    setObjectName(QStringLiteral("tallymarApp"));
    // rebuild dereferences this pointer when the preference is to follow the system, so it must be
    // set before the first call.
    if (!environment_.colorScheme) environment_.colorScheme = desktopColorScheme();
    const auto listenTo = [this](const auto& provider) {
        using P = std::decay_t<decltype(provider)>;
        subscriptions_.push_back(container_.listen(
            provider, [this](const typename P::Value*, const typename P::Value&) { rebuild(); }));
    };
    listenTo(appConfigProvider);
    listenTo(appThemeModePreferenceProvider);
    listenTo(appLocalePreferenceProvider);
    listenTo(appReloadTokenProvider);
    rebuild();
}

TallymarApp::~TallymarApp() {
    // Subscriptions go first, so that no provider change can call rebuild during the teardown. The
    // view is then deleted here, while this object's members still exist, and not later by the
    // QWidget base.
    subscriptions_.clear();
    if (toolkitTexts_) QCoreApplication::removeTranslator(toolkitTexts_.get());
    delete appView_.data();
}

void TallymarApp::rebuild() {
    const AppConfig config = container_.read(appConfigProvider);
    // The same title in every language: the product's name.
    setWindowTitle(config.displayName);

    const AsyncValue<AppThemeModePreference> theme =
        container_.read(appThemeModePreferenceProvider);
    // While the preference is loading or could not be read there may be no value; the light theme
    // is used then.
    const AppThemeModePreference mode =
        theme.valueOrNull() != nullptr ? *theme.valueOrNull() : AppThemeModePreference::light;
    applyTheme(mode == AppThemeModePreference::dark ||
               (mode == AppThemeModePreference::system && environment_.colorScheme->prefersDark()));

    applyLanguage();
    // Comes last, so that a new view is built with the theme and language already in force.
    mountAppView(container_.read(appReloadTokenProvider));
}

void TallymarApp::applyTheme(bool dark) {
    // dark_ is empty before the first call, so that call gets past this check for either theme. It
    // also skips the fade, as there is no earlier look to fade from.
    if (dark_ == dark) return;
    const bool first = !dark_.has_value();
    dark_ = dark;
    // Must come before showAppTheme: the picture it grabs has to show the old theme.
    if (!first && environment_.animateThemeChanges) fadeFromCurrentLook();
    const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
    showAppTheme(container_, theme);
}

void TallymarApp::fadeFromCurrentLook() {
    if (!isVisible() || width() <= 0 || height() <= 0) return;
    // The old look lies over the new one and fades out, so the new theme fades in.
    auto* overlay = new QLabel(this);
    overlay->setObjectName(QStringLiteral("themeFadeOverlay"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay is not shown yet, so it does not appear in its own picture.
    overlay->setPixmap(grab());
    overlay->setGeometry(rect());
    auto* effect = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(effect);
    overlay->show();
    overlay->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", overlay);
    fade->setDuration(kThemeFadeMilliseconds);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The effect and the animation are children of the overlay, so deleting it frees all three.
    connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

void TallymarApp::applyLanguage() {
    const AsyncValue<AppLocalePreference> language = container_.read(appLocalePreferenceProvider);
    const AppLocalePreference preference =
        language.valueOrNull() != nullptr ? *language.valueOrNull() : AppLocalePreference::system;
    const std::optional<QString> code = localeCodeOf(preference);
    // Without a code no locale is forced and the scope settles on one itself. The calls below ask
    // it for the result, so they must follow this one.
    localizations_->setAppLocale(code ? std::optional<QLocale>(QLocale(*code)) : std::nullopt);
    loadToolkitTexts(localizations_->locale());
    const Qt::LayoutDirection direction = localizations_->locale().textDirection();
    if (QGuiApplication::layoutDirection() != direction) {
        QGuiApplication::setLayoutDirection(direction);
    }
}

void TallymarApp::loadToolkitTexts(const QLocale& locale) {
    if (toolkitLocale_ == locale) return;
    // Recorded before loading, so a locale without a Qt translation is not looked up again on each
    // rebuild.
    toolkitLocale_ = locale;
    if (toolkitTexts_) {
        QCoreApplication::removeTranslator(toolkitTexts_.get());
        toolkitTexts_.reset();
    }
    // English is Qt's own language: nothing to load.
    if (locale.language() == QLocale::English) return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        // installTranslator does not take ownership; the translator has to be kept here for as
        // long as it is installed.
        toolkitTexts_ = std::move(translator);
    }
}

void TallymarApp::mountAppView(int token) {
    if (token_ == token && appView_ != nullptr) return;
    token_ = token;
    // The old view is gone before the new one is made, so two sync bootstraps never run side by
    // side on the same container.
    delete appView_.data();
    appView_ = new SyncBootstrap(container_, new AppSessionGate(container_), this);
    appView_->setGeometry(rect());
    appView_->show();
}

void TallymarApp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The operating system changed its look: follow it when the preference says so.
    if (event->type() == QEvent::ThemeChange) rebuild();
}

void TallymarApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view is in no layout, so its size has to be passed on by hand.
    if (appView_ != nullptr) appView_->setGeometry(rect());
}
