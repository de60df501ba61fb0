#pragma once

#include <QFuture>
#include <QWidget>
#include <functional>

#include "core/async/task.h"
#include "core/config/user_preferences.h"
#include "core/state/provider_container.h"

class AppLocalizations;
class BusyButton;
class ManagementPage;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The device's own preferences: appearance, scan sounds and haptics, full screen at start-up,
// language and anonymous usage statistics, each written through its notifier at once; then
// the wipe of every local business and the about line. Open to whoever reaches it.
class AppSettingsScreen : public QWidget {
    Q_OBJECT

public:
    // Two columns from this width on.
    static constexpr int kWideLayout = 980;

    // With openWipeDialogOnStart the wipe confirmation opens once the screen is first shown.
    AppSettingsScreen(ProviderContainer& container, bool openWipeDialogOnStart,
                      QWidget* parent = nullptr);
    ~AppSettingsScreen() override;

    ManagementPage* page() const { return page_; }
    bool usesTwoColumns() const { return twoColumns_; }
    bool isWiping() const { return wiping_; }

    void _setThemePreference(AppThemeModePreference preference);
    void _setLanguagePreference(AppLocalePreference preference);
    void _setPosSoundsEnabled(bool enabled);
    void _setPosHapticsEnabled(bool enabled);
    void _setFullscreenEnabled(bool enabled);
    void _setAnonymousUsageEnabled(bool enabled);
    void _wipeDevice();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Notice = std::function<QString(const AppLocalizations&, const QString& error)>;
    void runSetting(bool AppSettingsScreen::*flag, const std::function<QFuture<void>()>& write,
                    Notice notice);
    Task<void> runWipe();
    void refresh();
    void applyLayout();

    ProviderContainer& container_;
    bool openWipeDialogOnStart_;
    bool shownOnce_ = false;
    bool twoColumns_ = false;

    bool savingTheme_ = false;
    bool savingLanguage_ = false;
    bool savingPosFeedback_ = false;
    bool savingFullscreen_ = false;
    bool savingAnonymousUsage_ = false;
    bool wiping_ = false;

    ManagementPage* page_;
    QFrame* sideCard_;
    QLabel* sideTitle_;
    QLabel* sideSubtitle_;
    QList<QLabel*> headings_;
    QList<QLabel*> descriptions_;
    QButtonGroup* themeGroup_;
    QList<QPushButton*> themeSegments_;
    QLabel* themeStatus_;
    QCheckBox* soundsSwitch_;
    QCheckBox* hapticsSwitch_;
    QCheckBox* fullscreenSwitch_;
    QComboBox* languageField_;
    QLabel* languageStatus_;
    QCheckBox* anonymousUsageSwitch_;
    QList<QLabel*> switchTitles_;
    QList<QLabel*> switchSubtitles_;
    QLabel* wipeHeading_;
    QLabel* wipeWarning_;
    BusyButton* wipeButton_;
    QLabel* aboutTitle_;
    QLabel* aboutSubtitle_;
    std::vector<ProviderSubscription> subscriptions_;
};

QWidget* createAppSettingsScreen(ProviderContainer& container, QWidget* parent,
                                 bool openWipeDialogOnStart = false);
