/*
 * Builds the settings page once with empty labels, then lets refresh() fill in texts, check marks
 * and enabled states from the providers and the saving flags. A click goes to a _set method, which
 * hands runSetting() the flag to raise, the write to start and the notice for a failure; what the
 * widgets then show is read from the providers, not kept from the click. Wiping takes its own
 * path: _wipeDevice() asks, runWipe() follows the result on screen and stopSyncAndWipe() does the
 * work, even past the life of the screen. Tables and label lists are matched by index, so the
 * build order in the constructor must follow the tables.
 */
#include "features/settings/presentation/app_settings_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/preferences_providers.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/when_finished.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/app_switch.h"
#include "shared/busy_button.h"
#include "shared/centred_box.h"
#include "shared/confirm_dialog.h"
#include "shared/management_page.h"
#include "shared/screen_awaits.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

using Texts = AppLocalizations;

// The sections' headings and descriptions, in the order they are shown.
struct SectionTexts {
    // Member pointers instead of strings: refresh() calls them on the texts of the current
    // language, so a language change needs nothing but another refresh().
    QString (Texts::*heading)() const;
    QString (Texts::*description)() const;
};
// Entry i supplies the labels made by the i-th addSection() call. For example, the fourth call
// builds the language section and entry 3 names it. A section added, removed or moved here needs
// the same change in the constructor, or refresh() writes texts to the wrong labels or indexes
// past the end of headings_.
const SectionTexts kSections[] = {
    {&Texts::preferences, &Texts::chooseAppearanceDescription},
    {&Texts::soundsAndHaptics, &Texts::posFeedbackDescription},
    {&Texts::display, &Texts::windowAndDisplayOptionsForThisDevice},
    {&Texts::language, &Texts::chooseLanguageDescription},
    {&Texts::privacy, &Texts::anonymousUsageDescription},
};

// The switch rows: title and subtitle.
const SectionTexts kSwitches[] = {
    {&Texts::posFeedbackSounds, &Texts::posFeedbackSoundsSubtitle},
    {&Texts::posFeedbackHaptics, &Texts::posFeedbackHapticsSubtitle},
    {&Texts::autoFullscreenOnStartup, &Texts::launchTheAppInFullscreenModeAutomatically},
    {&Texts::anonymousUsageStatistics, &Texts::anonymousUsageDetails},
};

// The index is also the button id in themeGroup_ and the position in kThemeLabels, themeSegments_
// and the constructor's segmentNames. A click on id 2 therefore stores
// AppThemeModePreference::system. The loops over these run to a fixed 3, so a new theme needs them
// changed too.
const AppThemeModePreference kThemes[] = {
    AppThemeModePreference::light, AppThemeModePreference::dark, AppThemeModePreference::system};
QString (Texts::*const kThemeLabels[])() const = {&Texts::light, &Texts::dark, &Texts::device};

// One row of the language box: the preference to store, the label of the item, and the sentence
// shown below the box while that row is the chosen one.
struct LanguageEntry {
    AppLocalePreference preference;
    QString (Texts::*label)() const;
    QString (Texts::*selected)() const;
};
// The row number is the index in languageField_. The loops take their length from this table, so a
// new row appears in the box without other changes. A preference without a row could not be shown:
// refresh() would find no match and leave the previous item and status text standing.
const LanguageEntry kLanguages[] = {
    {AppLocalePreference::system, &Texts::device, &Texts::followsDeviceLanguage},
    {AppLocalePreference::english, &Texts::languageEnglish, &Texts::languageEnglishSelected},
    {AppLocalePreference::french, &Texts::languageFrench, &Texts::languageFrenchSelected},
    {AppLocalePreference::portuguese, &Texts::languagePortuguese,
     &Texts::languagePortugueseSelected},
    {AppLocalePreference::spanish, &Texts::languageSpanish, &Texts::languageSpanishSelected},
    {AppLocalePreference::arabic, &Texts::languageArabic, &Texts::languageArabicSelected},
    {AppLocalePreference::german, &Texts::languageGerman, &Texts::languageGermanSelected},
};

// Callers cast the frame's layout() to QVBoxLayout and add their rows to it, so the layout
// installed here has to stay a vertical box.
QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    markAsCard(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    return frame;
}

// Returns a copy of the value held, or the fallback if there is none. T is deduced from both
// arguments, so the fallback must have exactly the provider's value type.
template <class T>
T valueOr(const AsyncValue<T>& value, T fallback) {
    return value.valueOrNull() != nullptr ? *value.valueOrNull() : fallback;
}

QString errorText(std::exception_ptr error) { return userFacingErrorText(error); }

}  // namespace

// Creates the widgets without any text, connects them, and only then subscribes and calls
// refresh(), which uses all the member widgets and indexes the label lists. Moving the
// subscriptions or the refresh() call further up would let it reach pointers that are not set yet.
AppSettingsScreen::AppSettingsScreen(ProviderContainer& container, bool openWipeDialogOnStart,
                                     QWidget* parent)
    : QWidget(parent), container_(container), openWipeDialogOnStart_(openWipeDialogOnStart) {
    setObjectName(QStringLiteral("appSettingsScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    const AppTextTheme& type = theme.textTheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);

    auto* outer = new CentredBox(1180, page_, QMargins(20, 20, 20, 20));
    outer->setObjectName(QStringLiteral("appSettingsBody"));
    sideCard_ = card(outer);
    sideCard_->setObjectName(QStringLiteral("appSettingsSideCard"));
    sideCard_->setFixedWidth(320);
    auto* tune = new AppIconWidget(AppIcon::tune, 32, sideCard_);
    setTone(tune, Tone::primary, theme);
    sideCard_->layout()->addWidget(tune);
    sideTitle_ = makeLabel(theme, QString(), type.titleLarge, sideCard_);
    sideTitle_->setFont(fontOf(type.titleLarge, true));
    sideCard_->layout()->addWidget(sideTitle_);
    sideSubtitle_ = makeLabel(theme, QString(), type.bodyMedium, sideCard_, Tone::muted);
    sideCard_->layout()->addWidget(sideSubtitle_);
    static_cast<QVBoxLayout*>(sideCard_->layout())->addStretch(1);
    outer->row()->setSpacing(16);
    outer->row()->addWidget(sideCard_, 0, Qt::AlignTop);

    // The side card sits beside the scroll area, not inside it, so it stays in place while the
    // sections scroll.
    auto* scroll = new QScrollArea(outer);
    scroll->setObjectName(QStringLiteral("appSettingsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Adds heading, description and card to the column, and returns the card's layout for the
    // controls. The two labels are appended to headings_ and descriptions_, which makes the order
    // of the calls decide which kSections entry they get.
    auto addSection = [&] {
        auto* heading = makeLabel(theme, QString(), type.titleMedium, list);
        QFont f = heading->font();
        f.setWeight(QFont::DemiBold);
        heading->setFont(f);
        headings_ << heading;
        column->addWidget(heading);
        auto* description = makeLabel(theme, QString(), type.bodyMedium, list, Tone::muted);
        description->setWordWrap(true);
        descriptions_ << description;
        column->addWidget(description);
        QFrame* box = card(list);
        column->addWidget(box);
        column->addSpacing(12);
        return static_cast<QVBoxLayout*>(box->layout());
    };
    // Adds one row with title, subtitle and switch. As with the sections, the call order is the
    // index into kSwitches: sounds 0, haptics 1, full screen 2, anonymous usage 3. A null icon
    // leaves the glyph out, and the texts then start at the left edge of the row.
    auto addSwitch = [&](QVBoxLayout* box, const char* name, AppIcon* icon) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        if (icon != nullptr) {
            auto* glyph = new AppIconWidget(*icon, 24, list);
            setTone(glyph, Tone::muted, theme);
            row->addWidget(glyph, 0, Qt::AlignTop);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = makeLabel(theme, QString(), type.bodyLarge, list);
        title->setWordWrap(true);
        switchTitles_ << title;
        texts->addWidget(title);
        auto* subtitle = makeLabel(theme, QString(), type.bodySmall, list, Tone::muted);
        subtitle->setWordWrap(true);
        switchSubtitles_ << subtitle;
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* toggle = newAppSwitch(list, QString::fromLatin1(name));
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        box->addLayout(row);
        return toggle;
    };

    // Appearance.
    QVBoxLayout* appearance = addSection();
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    themeGroup_ = new QButtonGroup(this);
    themeGroup_->setExclusive(true);
    const char* segmentNames[] = {"themeSegmentLight", "themeSegmentDark", "themeSegmentDevice"};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new QPushButton(list);
        segment->setObjectName(QString::fromLatin1(segmentNames[i]));
        segment->setCheckable(true);
        setButtonVariant(segment, AppButtonVariant::chip);
        themeGroup_->addButton(segment, i);
        themeSegments_ << segment;
        segments->addWidget(segment, 1);
    }
    // idClicked is emitted for clicks by the user and not for setChecked(), so refresh() can set
    // the segments without starting a write.
    connect(themeGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { _setThemePreference(kThemes[id]); });
    appearance->addLayout(segments);
    themeStatus_ = makeLabel(theme, QString(), type.bodySmall, list, Tone::muted);
    themeStatus_->setObjectName(QStringLiteral("themeStatus"));
    appearance->addWidget(themeStatus_);

    // Sounds and haptics.
    QVBoxLayout* feedback = addSection();
    soundsSwitch_ = addSwitch(feedback, "posSoundsSwitch", nullptr);
    // clicked, not toggled: toggled would also fire when refresh() calls setChecked(), and showing
    // a stored value would write it back. The other switches are connected in the same way for the
    // same reason.
    connect(soundsSwitch_, &QCheckBox::clicked, this,
            [this](bool on) { _setPosSoundsEnabled(on); });
    hapticsSwitch_ = addSwitch(feedback, "posHapticsSwitch", nullptr);
    connect(hapticsSwitch_, &QCheckBox::clicked, this,
            [this](bool on) { _setPosHapticsEnabled(on); });

    // Display.
    QVBoxLayout* display = addSection();
    fullscreenSwitch_ = addSwitch(display, "fullscreenSwitch", nullptr);
    connect(fullscreenSwitch_, &QCheckBox::clicked, this,
            [this](bool on) { _setFullscreenEnabled(on); });

    // Language.
    QVBoxLayout* language = addSection();
    languageField_ = new QComboBox(list);
    languageField_->setObjectName(QStringLiteral("languageField"));
    // The items are added empty, because refresh() only renames existing items with setItemText()
    // and never adds any.
    for (int i = 0; i < int(std::size(kLanguages)); ++i) languageField_->addItem(QString());
    // activated reports a choice by the user, while currentIndexChanged would also answer the
    // setCurrentIndex() call in refresh(). The range check protects the table lookup, as the box
    // may report an index without a row.
    connect(languageField_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(std::size(kLanguages)))
            _setLanguagePreference(kLanguages[index].preference);
    });
    language->addWidget(languageField_);
    languageStatus_ = makeLabel(theme, QString(), type.bodySmall, list, Tone::muted);
    languageStatus_->setObjectName(QStringLiteral("languageStatus"));
    language->addWidget(languageStatus_);

    // Privacy.
    QVBoxLayout* privacy = addSection();
    AppIcon insights = AppIcon::insights;
    anonymousUsageSwitch_ = addSwitch(privacy, "anonymousUsageSwitch", &insights);
    connect(anonymousUsageSwitch_, &QCheckBox::clicked, this,
            [this](bool on) { _setAnonymousUsageEnabled(on); });

    // Wipe.
    column->addSpacing(12);
    // The wipe block is built by hand instead of with addSection(), so its labels stay out of
    // headings_ and descriptions_ and need no kSections entry.
    wipeHeading_ = makeLabel(theme, QString(), type.titleMedium, list, Tone::error);
    wipeHeading_->setObjectName(QStringLiteral("wipeDeviceHeading"));
    QFont wf = wipeHeading_->font();
    wf.setWeight(QFont::DemiBold);
    wipeHeading_->setFont(wf);
    column->addWidget(wipeHeading_);
    wipeWarning_ = makeLabel(theme, QString(), type.bodySmall, list, Tone::muted);
    wipeWarning_->setWordWrap(true);
    column->addWidget(wipeWarning_);
    wipeButton_ = new BusyButton(theme.colorScheme, list);
    wipeButton_->setObjectName(QStringLiteral("wipeDeviceButton"));
    setButtonVariant(wipeButton_, AppButtonVariant::outlined);
    wipeButton_->setProperty("appTone", QStringLiteral("error"));
    connect(wipeButton_, &QPushButton::clicked, this, [this] { _wipeDevice(); });
    column->addWidget(wipeButton_, 0, Qt::AlignLeading);

    // About.
    column->addSpacing(24);
    auto* about = new QHBoxLayout;
    about->setSpacing(16);
    auto* info = new AppIconWidget(AppIcon::info, 24, list);
    setTone(info, Tone::muted, theme);
    about->addWidget(info, 0, Qt::AlignVCenter);
    auto* aboutTexts = new QVBoxLayout;
    aboutTitle_ = makeLabel(theme, QString(), type.bodyLarge, list);
    aboutTitle_->setObjectName(QStringLiteral("aboutTitle"));
    aboutTexts->addWidget(aboutTitle_);
    aboutSubtitle_ = makeLabel(theme, QString(), type.bodySmall, list, Tone::muted);
    aboutTexts->addWidget(aboutSubtitle_);
    about->addLayout(aboutTexts, 1);
    column->addLayout(about);
    column->addStretch(1);
    scroll->setWidget(list);
    outer->row()->addWidget(scroll, 1);
    page_->setBody(outer);

    // The old and new values are ignored: each change leads to a full refresh(), which reads the
    // providers itself. The subscriptions are kept so that the destructor can close them.
    auto listen = [this](const auto& provider) {
        subscriptions_.push_back(
            container_.listen(provider, [this](const auto*, const auto&) { refresh(); }));
    };
    listen(appThemeModePreferenceProvider);
    listen(appLocalePreferenceProvider);
    listen(posFeedbackPreferencesProvider);
    listen(fullscreenPreferenceProvider);
    listen(anonymousUsagePreferenceProvider);
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

// The listeners capture this. They are closed here, while the child widgets still exist, so that
// no later provider change calls refresh() on a destroyed screen.
AppSettingsScreen::~AppSettingsScreen() {
    for (ProviderSubscription& s : subscriptions_) s.close();
}

// Brings the whole page in line with the providers and flags. It may run at any time after
// construction and as often as needed: it starts no writes, and the signals that do are not
// emitted by the setters used here.
void AppSettingsScreen::refresh() {
    const Texts& t = textsFor(this);
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    page_->setTitle(t.appSettings());
    sideTitle_->setText(t.appSettings());
    sideSubtitle_->setText(t.preferences());
    for (int i = 0; i < int(std::size(kSections)); ++i) {
        headings_[i]->setText((t.*kSections[i].heading)());
        descriptions_[i]->setText((t.*kSections[i].description)());
    }
    for (int i = 0; i < int(std::size(kSwitches)); ++i) {
        switchTitles_[i]->setText((t.*kSwitches[i].heading)());
        switchSubtitles_[i]->setText((t.*kSwitches[i].description)());
    }

    const AsyncValue<AppThemeModePreference> theme =
        container_.read(appThemeModePreferenceProvider);
    // Light stands in until a value is there. Unlike the switches, the segments do not wait for a
    // value and are disabled only during a write.
    const AppThemeModePreference mode = valueOr(theme, AppThemeModePreference::light);
    for (int i = 0; i < 3; ++i) {
        themeSegments_[i]->setText((t.*kThemeLabels[i])());
        // The group is exclusive, so Qt ignores setChecked(false) on its checked button. Going
        // from light to dark, the call for index 0 has no effect, and the one for index 1 checks
        // dark and thereby unchecks light.
        themeSegments_[i]->setChecked(kThemes[i] == mode);
        themeSegments_[i]->setEnabled(!savingTheme_);
    }
    // Loading is tested first, because mode may then be just the fallback; without that order the
    // label would announce light mode before the stored theme is known.
    themeStatus_->setText(theme.isLoading()                        ? t.loadingThemeSetting()
                          : mode == AppThemeModePreference::system ? t.followsDeviceTheme()
                          : mode == AppThemeModePreference::dark   ? t.willUseDarkMode()
                                                                   : t.willUseLightMode());

    const AsyncValue<PosFeedbackPreferences> feedback =
        container_.read(posFeedbackPreferencesProvider);
    const PosFeedbackPreferences scan = valueOr(feedback, PosFeedbackPreferences{});
    soundsSwitch_->setChecked(scan.soundsEnabled);
    hapticsSwitch_->setChecked(scan.hapticsEnabled);
    // Sounds and haptics come from one provider and share savingPosFeedback_, so a write of either
    // disables both and two writes from this screen cannot overlap.
    const bool feedbackReady = feedback.hasValue() && !savingPosFeedback_;
    soundsSwitch_->setEnabled(feedbackReady);
    hapticsSwitch_->setEnabled(feedbackReady);

    const AsyncValue<bool> fullscreen = container_.read(fullscreenPreferenceProvider);
    fullscreenSwitch_->setChecked(valueOr(fullscreen, false));
    fullscreenSwitch_->setEnabled(fullscreen.hasValue() && !savingFullscreen_);

    const AsyncValue<AppLocalePreference> locale = container_.read(appLocalePreferenceProvider);
    const AppLocalePreference chosen = valueOr(locale, AppLocalePreference::system);
    // Every item is renamed in the current language, but only the row of the chosen preference
    // sets the index and the status line.
    for (int i = 0; i < int(std::size(kLanguages)); ++i) {
        languageField_->setItemText(i, (t.*kLanguages[i].label)());
        if (kLanguages[i].preference == chosen) {
            languageField_->setCurrentIndex(i);
            languageStatus_->setText(locale.isLoading() ? t.loadingLanguageSetting()
                                                        : (t.*kLanguages[i].selected)());
        }
    }
    languageField_->setEnabled(!savingLanguage_);

    const AsyncValue<bool> usage = container_.read(anonymousUsagePreferenceProvider);
    // Shown as on until the stored value arrives, but disabled then, so this fallback cannot be
    // clicked.
    anonymousUsageSwitch_->setChecked(valueOr(usage, true));
    anonymousUsageSwitch_->setEnabled(usage.hasValue() && !savingAnonymousUsage_);

    wipeHeading_->setText(t.wipeDevice());
    wipeWarning_->setText(t.wipeDeviceMessage());
    wipeButton_->setIdle(t.wipeDevice(), appIcon(AppIcon::deleteForever, scheme.error, 18));
    wipeButton_->setBusy(wiping_, t.wipingDevice());
    wipeButton_->setEnabled(!wiping_);
    // The colour is written into the style sheet as a fixed name, so it has to be built again from
    // the current scheme after a theme change.
    wipeButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(scheme.error.name()));
    aboutTitle_->setText(t.aboutTallymar());
    aboutSubtitle_->setText(t.offlineFirstPos());
}

// Common path of all the settings. The flag is a pointer to the member that disables the matching
// control in refresh(); it goes up before the write starts and comes down once the write has
// finished, whether it succeeded or failed. The refresh() before the write also sets the clicked
// control back to what the provider holds, until the provider reports another value.
void AppSettingsScreen::runSetting(bool AppSettingsScreen::*flag,
                                   const std::function<QFuture<void>()>& write, Notice notice) {
    // The control that made the change is disabled while it is written; with the focus it
    // would hand it to the next control, and the list would scroll that one into sight. The
    // page holds the focus meanwhile and gives it back.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool holdFocus = focused != nullptr && isAncestorOf(focused);
    if (holdFocus) setFocus(Qt::OtherFocusReason);
    this->*flag = true;
    refresh();
    const QFuture<void> written = futureOf([&] { return write(); });
    whenFinished(written, this, [this, flag, notice, focused, holdFocus](QFuture<void> done) {
        try {
            // The future has finished already, so this does not block. It is called because it
            // rethrows an exception stored in the future, which is how a failed write gets to the
            // catch.
            done.waitForFinished();
        } catch (...) {
            const QString error = errorText(std::current_exception());
            if (isMounted(this))
                AppSnackBar::error(this, container_, notice(textsFor(this), error));
        }
        // The flag is cleared before refresh(), and refresh() runs before the focus test below,
        // since the control must be enabled again to pass isEnabled() and take the focus.
        this->*flag = false;
        refresh();
        // The focus goes back only if the page still holds it. If the user has moved to another
        // control meanwhile, hasFocus() is false and that choice stands.
        if (holdFocus && focused != nullptr && focused->isEnabled() && hasFocus())
            focused->setFocus(Qt::OtherFocusReason);
    });
}

void AppSettingsScreen::_setThemePreference(AppThemeModePreference preference) {
    runSetting(
        &AppSettingsScreen::savingTheme_,
        [this, preference] {
            return notifierOf(container_, appThemeModePreferenceProvider).setPreference(preference);
        },
        [](const Texts& t, const QString& e) { return t.couldNotUpdateTheme(e); });
}

void AppSettingsScreen::_setLanguagePreference(AppLocalePreference preference) {
    runSetting(
        &AppSettingsScreen::savingLanguage_,
        [this, preference] {
            return notifierOf(container_, appLocalePreferenceProvider).setPreference(preference);
        },
        [](const Texts& t, const QString& e) { return t.couldNotUpdateLanguage(e); });
}

// Uses the same flag and the same error notice as _setPosHapticsEnabled(), since both change one
// preferences object.
void AppSettingsScreen::_setPosSoundsEnabled(bool enabled) {
    runSetting(
        &AppSettingsScreen::savingPosFeedback_,
        [this, enabled] {
            return notifierOf(container_, posFeedbackPreferencesProvider).setSoundsEnabled(enabled);
        },
        [](const Texts& t, const QString& e) { return t.couldNotUpdatePosFeedback(e); });
}

void AppSettingsScreen::_setPosHapticsEnabled(bool enabled) {
    runSetting(
        &AppSettingsScreen::savingPosFeedback_,
        [this, enabled] {
            return notifierOf(container_, posFeedbackPreferencesProvider)
                .setHapticsEnabled(enabled);
        },
        [](const Texts& t, const QString& e) { return t.couldNotUpdatePosFeedback(e); });
}

void AppSettingsScreen::_setFullscreenEnabled(bool enabled) {
    runSetting(
        &AppSettingsScreen::savingFullscreen_,
        [this, enabled] {
            return notifierOf(container_, fullscreenPreferenceProvider).setEnabled(enabled);
        },
        [](const Texts& t, const QString& e) { return t.couldNotUpdateFullscreen(e); });
}

// The configuration is read when the write starts, not when the screen is built. The notice leaves
// out the error text, unlike those of the other settings.
void AppSettingsScreen::_setAnonymousUsageEnabled(bool enabled) {
    runSetting(
        &AppSettingsScreen::savingAnonymousUsage_,
        [this, enabled] {
            const AppConfig config = container_.read(appConfigProvider);
            return notifierOf(container_, anonymousUsagePreferenceProvider)
                .setEnabled(enabled, config);
        },
        [](const Texts& t, const QString&) { return t.couldNotUpdateAnonymousUsage(); });
}

// Only asks; nothing is erased before the answer is yes. The test of wiping_ is needed besides the
// disabled button, because showEvent() can also lead here without a click.
void AppSettingsScreen::_wipeDevice() {
    if (wiping_) return;
    const Texts& t = textsFor(this);
    ConfirmRequest request;
    request.title = t.wipeDeviceTitle();
    request.text = t.wipeDeviceMessage();
    request.cancelLabel = t.cancel();
    request.confirmLabel = t.wipeDeviceConfirm();
    request.destructive = true;
    request.closesOnOutsideTap = true;
    // The dialog answers later, when the screen may be gone, so the callback holds a guarded
    // pointer instead of this and checks it before use.
    QPointer<AppSettingsScreen> self(this);
    askToConfirm(this, container_.read(appThemeProvider), request, [self](bool yes) {
        if (!yes || self == nullptr || !isMounted(self)) return;
        self->runWipe();
    });
}

namespace {

// Stopped first, and its pass under way waited for, so that no pass of the old engine writes
// while or after data is erased. Bound to the container: the wipe goes on when the screen
// closes meanwhile; only the notice needs the screen.
Task<void> stopSyncAndWipe(ProviderContainer& container) {
    const BeyondScreen road(container);
    const QFuture<void> settled =
        futureOf([&] { return container.read(syncServiceProvider)->stopAndWait(); });
    co_await awaitBeyondScreen(settled, road);
    const QFuture<void> erased = futureOf([&] { return wipeTallymarUserDataStores(container); });
    co_await awaitBeyondScreen(erased, road);
}

}  // namespace

// Shows the progress and the outcome of the wipe. wiping_ is raised first, which disables the
// button and turns away a second _wipeDevice(). Success and failure both run on to the end, where
// the button is released.
Task<void> AppSettingsScreen::runWipe() {
    wiping_ = true;
    refresh();
    // The work gets the container and not the screen, so what it does to the data does not depend
    // on this object; the await below is only for the notice.
    const QFuture<void> wiped = stopSyncAndWipe(container_).future();
    try {
        co_await awaitFuture(wiped, this);
        if (isMounted(this))
            AppSnackBar::success(this, container_, textsFor(this).wipeDeviceDone());
    } catch (...) {
        // The engine stays stopped: only a new start of the app syncs again.
        if (isMounted(this)) {
            const Texts& t = textsFor(this);
            AppSnackBar::error(this, container_,
                               t.wipeDeviceFailed(errorText(std::current_exception())) +
                                   QLatin1Char(' ') + t.restartAppToSyncAgain());
        }
    }
    wiping_ = false;
    refresh();
}

// Shows the side card from kWideLayout on: at a width of 980 it is visible, at 979 it is hidden
// and the list takes the full width.
void AppSettingsScreen::applyLayout() {
    const bool wide = width() >= kWideLayout;
    // The flag alone is not enough. twoColumns_ starts as false while the card has not been hidden
    // yet, so a narrow first layout would return here with the card still showing.
    // isVisibleTo(this) gives the card's own state even while the screen itself is not visible.
    if (wide == twoColumns_ && sideCard_->isVisibleTo(this) == wide) return;
    twoColumns_ = wide;
    sideCard_->setVisible(wide);
}

void AppSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void AppSettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyLayout();
    // Show events come again whenever the screen is hidden and shown, but the dialog may open by
    // itself only the first time.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (openWipeDialogOnStart_) {
        // Waits for the event loop, so the dialog opens after the show event has been handled.
        // With this as context the call is dropped if the screen is destroyed first; if it has
        // merely been hidden, the test inside stops it.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMounted(this)) _wipeDevice();
        });
    }
}

void AppSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Icons and style sheets made from theme colours do not follow the palette by themselves, so
    // the tones are applied again and refresh() rebuilds the wipe button's icon and colour.
    if (event->type() == QEvent::PaletteChange) {
        applyTones(this, container_.read(appThemeProvider));
        refresh();
    }
}

// The parent comes before the flag here but after it in the constructor. A parent that is given
// owns the returned widget.
QWidget* createAppSettingsScreen(ProviderContainer& container, QWidget* parent,
                                 bool openWipeDialogOnStart) {
    return new AppSettingsScreen(container, openWipeDialogOnStart, parent);
}
