#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/app_database.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/providers/database_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/storage/preferences_store.h"
#include "core/utils/id_generator.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "shared/app_snack_overlay.h"
#include "shared/confirm_dialog.h"
#include "shared/print_orchestration.h"
#include "support/future_waits.h"
#include "support/layered_overrides.h"
#include "support/temp_dir.h"
#include "ui/theme/apply_app_theme.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A real database file in a temporary folder, the app's providers over it, a business, and
// one back-office screen at a time in a window offscreen.
class BackofficeScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("HOME", dir.path().toUtf8());
        applyAppTheme(AppTheme::light());
        store = std::make_shared<PreferencesStore>(dir.file(QStringLiteral("preferences.json")));
        auto prefs = store;
        db = std::make_shared<AppDatabase>(dir.file(QStringLiteral("tallymar.db.sqlite")), prefs,
                                           databaseUsesClock ? clock : nullptr);
        auto shared = db;
        overrides = {
            preferencesStoreProvider.overrideWithValue(store),
            // Written for the retail flavour, whatever this build's flavour.
            appConfigProvider.overrideWithValue(AppConfig::retail()),
            databaseProvider.overrideWith([shared](Ref&) { return shared; }),
            clockProvider.overrideWithValue(clock),
            printEnvironmentProvider.overrideWith([this](Ref&) {
                PrintEnvironment env = desktopPrintEnvironment();
                if (shareService) env.share = shareService;
                return env;
            }),
            authSessionProvider.overrideWith(
                [prefs] { return std::make_unique<AuthSessionNotifier>(nullptr, prefs); }),
        };
        container = std::make_unique<ProviderContainer>(overrides);
        window = std::make_unique<QWidget>();
    }
    // A new container with `extra` over the overrides of this fixture and the fixtures between,
    // so a fixture or a test brings services of its own and keeps the clock, the preferences,
    // the print environment and the flavour set below it.
    void useOverrides(std::vector<ProviderOverride> extra) {
        container.reset();
        overrides = layeredOverrides(overrides, std::move(extra));
        container = std::make_unique<ProviderContainer>(overrides);
    }
    void TearDown() override {
        if (!db) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w)) w->close();
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        container.reset();
        // Their bodies hold the database too.
        overrides.clear();
        EXPECT_TRUE(pumpUntil([this] { return db.use_count() == 1; }));
        db->close();
    }

    template <class F>
    auto run(F job) {
        auto future = db->run(std::move(job));
        future.waitForFinished();
        if constexpr (!std::is_void_v<std::invoke_result_t<F&, DbSession&>>) return future.result();
    }
    void exec(const QString& sql, std::vector<SqliteValue> args = {}) {
        run([sql, args](DbSession& s) { s.execute(sql, args); });
    }
    int64_t scalar(const QString& sql, std::vector<SqliteValue> args = {}) {
        return run([sql, args](DbSession& s) { return s.selectInt(sql, args); });
    }
    QString text(const QString& sql, std::vector<SqliteValue> args = {}) {
        const SqliteValue v = run([sql, args](DbSession& s) { return s.selectValue(sql, args); });
        if (const auto* t = std::get_if<QString>(&v)) return *t;
        return QStringLiteral("<null>");
    }

    QString addBusiness(const QString& name = QStringLiteral("Corner Shop"),
                        const QString& currency = QStringLiteral("USD")) {
        business = generateUuid();
        exec(QStringLiteral("INSERT INTO businesses (id, name, currency, created_at) "
                            "VALUES (?, ?, ?, ?)"),
             {business, name, currency, int64_t(1700000000)});
        return business;
    }
    StaffEntity addStaff(const QString& name, StaffRole role, const QString& pin = "1234",
                         bool active = true) {
        StaffEntity member =
            await(container->read(staffRepositoryProvider)->create(business, name, pin, role));
        if (!active) {
            exec(QStringLiteral("UPDATE staff_users SET is_active = 0 WHERE id = ?"), {member.id});
            member.isActive = false;
        }
        return member;
    }
    void signIn(const StaffEntity& member) {
        notifierOf(*container, authSessionProvider).login(member).waitForFinished();
        pump();
    }
    std::optional<StaffEntity> signedIn() { return container->read(authSessionProvider); }

    // Puts `screen` into the window at a size and lets its first data arrive.
    template <class W>
    W* mount(W* screen, int width = 1280, int height = 800) {
        window->resize(width, height);
        screen->setParent(window.get());
        screen->setGeometry(0, 0, width, height);
        window->show();
        screen->show();
        settle();
        return screen;
    }
    void resize(QWidget* screen, int width, int height = 800) {
        window->resize(width, height);
        screen->setGeometry(0, 0, width, height);
        settle();
    }

    static void pump() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Lets queued database work and the watched queries' new results arrive.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            pump();
            run([](DbSession&) {});
            pump();
        }
    }

    // The notice currently shown in the window, or empty.
    QString notice() const {
        const auto notices = window->findChildren<AppSnackNotice*>();
        return notices.isEmpty() ? QString() : notices.last()->message();
    }
    template <class D>
    D* dialog() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) return d;
        }
        return nullptr;
    }
    // Answers the open confirmation; returns its text.
    QString answerConfirmation(bool yes) {
        auto* confirm = dialog<QDialog>();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("confirmDialog") && w->isVisible()) {
                confirm = static_cast<QDialog*>(w);
            }
        }
        if (confirm == nullptr || confirm->objectName() != QLatin1String("confirmDialog")) {
            ADD_FAILURE() << "no confirmation open";
            return {};
        }
        const QString shown = confirm->findChild<QLabel*>(QStringLiteral("confirmText"))->text();
        confirm
            ->findChild<QPushButton*>(yes ? QStringLiteral("confirmAcceptButton")
                                          : QStringLiteral("confirmCancelButton"))
            ->click();
        settle();
        return shown;
    }
    // The text of the visible page's centred message with that name, or empty.
    template <class W>
    static QString shownText(W* screen, const QString& objectName) {
        auto* label = screen->template findChild<QLabel*>(objectName);
        return label != nullptr && label->isVisibleTo(screen) ? label->text() : QString();
    }

    TempDir dir;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ProviderContainer> container;
    // What `container` was built with.
    std::vector<ProviderOverride> overrides;
    // The screens' "now"; a fixture that needs a fixed one sets it before SetUp.
    std::shared_ptr<Clock> clock = Clock::system();
    // Whether the database reads "now" from `clock` too (for what it computes from the time of
    // day, such as today's figures); else it has the machine's. Set before SetUp.
    bool databaseUsesClock = false;
    // Where the screens share files; a fixture with a fake sets it before SetUp.
    ShareService* shareService = nullptr;
    std::unique_ptr<QWidget> window;
    QString business;
};
