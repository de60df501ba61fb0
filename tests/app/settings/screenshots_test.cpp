// Pictures of the settings screens for a person to look at; they assert nothing. Written only
// when TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QGuiApplication>

#include "desktop/text_asset_store.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "features/settings/presentation/privacy_policy_screen.h"
#include "features/settings/presentation/support_feedback_dialog.h"
#include "l10n/app_localizations_scope.h"
#include "settings_fixture.h"
#include "support/ui/shown_theme.h"

namespace {

class SettingsScreenshots : public SettingsFixture {
protected:
    void SetUp() override {
        // Set before the base is touched, because TearDown() takes an empty folder to mean that
        // nothing was set up.
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        SettingsFixture::SetUp();
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // googletest calls TearDown() even after a skip in SetUp(), and the base was never set up
        // then.
        if (folder.isEmpty()) return;
        // The layout direction belongs to the whole application, and the Arabic pictures leave it
        // right to left. Both it and the theme go back so that later tests start from the usual
        // look.
        applyAppTheme(AppTheme::light());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SettingsFixture::TearDown();
    }
    void save(QWidget* widget, const QString& name) {
        // Gives layout and repaint events time to run before the widget is drawn into the picture.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    QString folder;
};

TEST_F(SettingsScreenshots, AppSettings) {
    // Two looks at two sizes make four pictures. The screen is deleted before the next round so
    // that only one is in the window at a time.
    for (bool dark : {false, true}) {
        showTheme(*container, dark ? AppTheme::dark() : AppTheme::light());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* screen = mount(new AppSettingsScreen(*container, false), 1280, 900);
        save(window.get(), QStringLiteral("app_settings_%1_1280x900.png").arg(look));
        resize(screen, 600, 1100);
        save(window.get(), QStringLiteral("app_settings_%1_600x1100.png").arg(look));
        delete screen;
        settle();
    }
    showTheme(*container, AppTheme::light());
    // The window is the scope's parent and frees it. The scope is there before the screen is
    // mounted, so the screen is built in Arabic.
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    Q_UNUSED(scope);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto* arabic = mount(new AppSettingsScreen(*container, false), 1280, 900);
    save(window.get(), QStringLiteral("app_settings_ar_1280x900.png"));
    resize(arabic, 600, 1100);
    save(window.get(), QStringLiteral("app_settings_ar_600x1100.png"));
}

TEST_F(SettingsScreenshots, PrivacyPolicyAndFeedback) {
    auto* screen = mount(new PrivacyPolicyScreen(*container), 1000, 2400);
    save(window.get(), QStringLiteral("privacy_policy_1000x2400.png"));
    resize(screen, 600, 1400);
    save(window.get(), QStringLiteral("privacy_policy_600x1400.png"));
    showTheme(*container, AppTheme::dark());
    settle();
    save(window.get(), QStringLiteral("privacy_policy_dark_600x1400.png"));
    showTheme(*container, AppTheme::light());
    delete screen;
    auto* host = mount(new QWidget, 1000, 800);
    QDialog* dialog = showSupportFeedbackDialog(host, *container);
    pump();
    save(dialog, QStringLiteral("support_feedback.png"));
    auto* category = dialog->findChild<QComboBox*>(QStringLiteral("supportCategoryField"));
    // Entry 3 is the deletion request. Setting the index does not emit activated(), which Qt keeps
    // for a person's choice, so the signal is sent by hand.
    category->setCurrentIndex(3);
    emit category->activated(3);
    dialog->adjustSize();
    pump();
    save(dialog, QStringLiteral("support_feedback_deletion.png"));
}

}  // namespace
