// The whole app, switched to another theme and language while each screen is on show, then
// narrowed across the rail's breakpoint, must look as it does when it starts in that theme
// and language and opens that screen at that width. A colour given once when a widget was
// built (a palette, a tinted icon, a style sheet) and not followed on a switch shows up here.
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <optional>

#include "app/sales_history/sales_history_fixture.h"
#include "core/config/user_preferences.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/providers/preferences_providers.h"
#include "desktop/system_color_scheme.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/app_settings_screen.h"
#include "shared/pushed_page.h"
#include "shell/app_shell.h"
#include "startup/tallymar_app.h"
#include "sweep_app_overrides.h"
#include "ui/theme/apply_app_theme.h"

namespace {

class LightDevice : public SystemColorScheme {
public:
    bool prefersDark() const override { return false; }
};

struct Switch {
    const char* name;
    bool restaurant;
    // Where the app starts, the languages it passes through, and the theme it ends in.
    AppThemeModePreference fromTheme;
    std::vector<AppLocalePreference> languages;
    AppThemeModePreference toTheme;
    // A theme switched to on the screen before its languages; none: straight to them.
    std::optional<AppThemeModePreference> viaTheme = std::nullopt;
    // Only the app settings page, whose own controls make the switches.
    bool settingsOnly = false;
};

void PrintTo(const Switch& s, std::ostream* os) { *os << s.name; }

// Where two pictures of one screen differ in colour: cells of the grid whose mean lightness
// is far apart. Texts and icons drawn in the same places average out alike; a surface or an
// icon in the other theme's colours does not.
QStringList differingCells(const QImage& live, const QImage& fresh, int cell = 16) {
    QStringList out;
    if (live.size() != fresh.size()) {
        return {QStringLiteral("sizes %1x%2 and %3x%4")
                    .arg(live.width())
                    .arg(live.height())
                    .arg(fresh.width())
                    .arg(fresh.height())};
    }
    const QImage a = live.convertToFormat(QImage::Format_RGB32);
    const QImage b = fresh.convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + cell <= a.height(); top += cell) {
        for (int left = 0; left + cell <= a.width(); left += cell) {
            double la = 0, lb = 0;
            for (int y = top; y < top + cell; ++y) {
                const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = left; x < left + cell; ++x) {
                    la += qGray(ra[x]);
                    lb += qGray(rb[x]);
                }
            }
            const double n = double(cell) * cell * 255.0;
            if (std::abs(la - lb) / n > 0.08) {
                out << QStringLiteral("(%1,%2) %3 vs %4")
                           .arg(left)
                           .arg(top)
                           .arg(la / n, 0, 'f', 2)
                           .arg(lb / n, 0, 'f', 2);
            }
        }
    }
    return out;
}

class LiveSwitchSweep : public SalesHistoryFixture, public ::testing::WithParamInterface<Switch> {
protected:
    void SetUp() override {
        SalesHistoryFixture::SetUp();
        keepBusiness = {};
        useOverrides(sweepAppOverrides(GetParam().restaurant));
        keepBusinessAlive();
        signIn(admin);
        sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
        settle();
    }
    void TearDown() override {
        closeApp();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        applyAppTheme(AppTheme::light());
        SalesHistoryFixture::TearDown();
    }

    void closeApp() {
        if (app) closeEveryPushedPageAndDialog(app.get());
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
    // Through the app settings page's own controls while it is on show, as a person would.
    void setTheme(AppThemeModePreference mode) {
        if (auto* page = settingsPage()) {
            const char* name = mode == AppThemeModePreference::dark    ? "themeSegmentDark"
                               : mode == AppThemeModePreference::light ? "themeSegmentLight"
                                                                       : "themeSegmentDevice";
            auto* segment = page->findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_NE(segment, nullptr) << name;
            QTest::mouseClick(segment, Qt::LeftButton);
        } else {
            await(notifierOf(*container, appThemeModePreferenceProvider).setPreference(mode));
        }
        settleScreens();
        // The old look fades out over the new one.
        ASSERT_TRUE(pumpUntil([this] {
            return !app || app->findChild<QWidget*>(QStringLiteral("themeFadeOverlay")) == nullptr;
        }));
    }
    void setLanguage(AppLocalePreference language) {
        if (auto* page = settingsPage()) {
            auto* field = page->findChild<QComboBox*>(QStringLiteral("languageField"));
            ASSERT_NE(field, nullptr);
            // The entries stand in the order of the preference's values.
            emit field->activated(int(language));
        } else {
            await(notifierOf(*container, appLocalePreferenceProvider).setPreference(language));
        }
        settleScreens();
    }
    QWidget* settingsPage() const {
        if (!app) return nullptr;
        auto* page = app->findChild<AppSettingsScreen*>();
        return page != nullptr && page->isVisible() ? page : nullptr;
    }
    void start(QSize size) {
        closeApp();
        app = std::make_unique<TallymarApp>(
            *container,
            TallymarAppEnvironment{std::make_shared<LightDevice>(),
                                   QList<QLocale>{QLocale(QStringLiteral("en"))}, true});
        app->resize(size);
        app->show();
        ASSERT_TRUE(pumpUntil([this] { return app->findChild<AppShell*>() != nullptr; }));
        settleScreens();
    }
    void resize(QSize size) {
        app->resize(size);
        settleScreens();
    }
    void settleScreens() {
        settle();
        QTest::qWait(20);
        settle();
    }
    AppShell* shell() const { return app->findChild<AppShell*>(); }

    // The screens of the shell, then the app settings page pushed over the first.
    int screenCount() const { return int(shell()->destinations().size()) + 1; }
    QString open(int screen) {
        const int destinations = int(shell()->destinations().size());
        shell()->selectIndex(screen < destinations ? screen : 0);
        settleScreens();
        if (screen < destinations) return shell()->currentScreen()->metaObject()->className();
        // From its tile on the dashboard, as a person opens it.
        for (int d = 0; d < destinations; ++d) {
            shell()->selectIndex(d);
            settleScreens();
            auto* home = qobject_cast<DashboardScreen*>(shell()->currentScreen());
            if (home == nullptr) continue;
            for (DashboardTile* tile : home->tiles()) {
                if (tile->data().destination == DashboardDestination::appSettings) {
                    home->open(tile->data());
                }
            }
            break;
        }
        settleScreens();
        EXPECT_NE(settingsPage(), nullptr);
        return QStringLiteral("AppSettingsScreen");
    }
    QImage picture() {
        // The caret and the hover are the only things that move on their own.
        QCoreApplication::sendPostedEvents();
        return app->grab().toImage();
    }

    std::unique_ptr<TallymarApp> app;
};

constexpr QSize kWide{1280, 800};
constexpr QSize kNarrow{480, 700};

TEST_P(LiveSwitchSweep, ASwitchedScreenLooksAsAFreshStartInItsThemeAndLanguage) {
    const Switch& s = GetParam();
    std::vector<QString> names;
    std::vector<QImage> switched;
    setTheme(s.fromTheme);
    setLanguage(AppLocalePreference::english);
    start(kWide);
    const int screens = screenCount();
    const int firstScreen = s.settingsOnly ? screens - 1 : 0;
    for (int i = firstScreen; i < screens; ++i) {
        names.push_back(open(i));
        if (s.viaTheme) setTheme(*s.viaTheme);
        for (AppLocalePreference language : s.languages) setLanguage(language);
        setTheme(s.toTheme);
        resize(kNarrow);
        switched.push_back(picture());
        // Back to where the next screen starts from.
        closeEveryPushedPageAndDialog(app.get());
        resize(kWide);
        setTheme(s.fromTheme);
        setLanguage(AppLocalePreference::english);
    }
    setTheme(s.toTheme);
    setLanguage(s.languages.back());
    for (int i = firstScreen; i < screens; ++i) {
        start(kNarrow);
        open(i);
        const size_t at = size_t(i - firstScreen);
        const QStringList cells = differingCells(switched[at], picture());
        EXPECT_TRUE(cells.isEmpty())
            << names[size_t(i)].toStdString() << ": " << cells.size() << " cells differ, first "
            << cells.mid(0, 8).join(QStringLiteral("; ")).toStdString();
        if (!qEnvironmentVariableIsEmpty("TALLYMAR_SWEEP_SHOTS")) {
            // Side by side for a person to look at: as switched, then as started.
            const QImage& left = switched[at];
            QImage both(left.width() * 2 + 8, left.height(), QImage::Format_RGB32);
            both.fill(Qt::red);
            QPainter painter(&both);
            painter.drawImage(0, 0, left);
            painter.drawImage(left.width() + 8, 0, picture());
            painter.end();
            both.save(qEnvironmentVariable("TALLYMAR_SWEEP_SHOTS") +
                      QStringLiteral("/live_%1_%2.png").arg(QString::fromLatin1(s.name)).arg(i));
        }
    }
}

using L = AppLocalePreference;
using T = AppThemeModePreference;
INSTANTIATE_TEST_SUITE_P(
    ThemesAndLanguages, LiveSwitchSweep,
    ::testing::Values(
        Switch{"shop_to_dark_german", false, T::light, {L::arabic, L::german}, T::dark},
        Switch{"restaurant_to_light_arabic", true, T::dark, {L::german, L::arabic}, T::light},
        // On the settings page: to dark, the language twice, back to light.
        Switch{"settings_dark_and_back",
               false,
               T::light,
               {L::arabic, L::english},
               T::light,
               T::dark,
               true}),
    [](const ::testing::TestParamInfo<Switch>& info) { return std::string(info.param.name); });

}  // namespace
