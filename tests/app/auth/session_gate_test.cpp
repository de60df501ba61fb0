#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include "core/errors/database_file_errors.h"
#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/providers/app_bootstrap_provider.h"
#include "core/sync/sync_service_provider.h"
#include "features/auth/presentation/pin_login_screen.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/sales/domain/cart/pos_cart.h"
#include "features/sales/presentation/register/pos_screen.h"
#include "features/staff/data/repositories/staff_repository_impl.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_panel.h"
#include "shared/overlay_page.h"
#include "shared/pushed_page.h"
#include "shell/app_session_gate.h"
#include "shell/role_based_shell.h"
#include "shell/staff_account_menu_button.h"
#include "signin_fixture.h"
#include "support/damaged_files.h"
#include "support/ui/key_bursts.h"
#include "support/ui/path_lines.h"

namespace {

template <class V>
struct AsyncInner;
template <class T>
struct AsyncInner<AsyncValue<T>> {
    using type = T;
};
using BootstrapResult =
    typename AsyncInner<typename std::decay_t<decltype(appBootstrapProvider)>::Value>::type;

using Page = AppSessionGate::Page;

class SessionGateTest : public SignInFixture {
protected:
    AppSessionGate* mountGate() {
        gate_ = mount(new AppSessionGate(container()));
        return gate_;
    }
    void waitForPage(Page page) {
        EXPECT_TRUE(pumpUntil([&] { return gate_->page() == page && gate_->sessionRestored(); }))
            << "on page " << int(gate_->page()) << ": " << gateStates().join("; ").toStdString();
    }
    // The damaged page's way on: the file, as it was, set aside, and the onboarding of a new
    // database. The button and the name the file is kept under say what the file was found to
    // be: damaged, another program's, or neither.
    struct KeptAs {
        const char* button;
        const char* suffix;
    };
    static constexpr KeptAs kDamaged{"Keep the damaged file and start a new database", ".damaged-"};
    static constexpr KeptAs kAnotherProgramsFile{"Keep the file aside and start a new database",
                                                 ".another-program-"};
    static constexpr KeptAs kSetAside{"Keep the file aside and start a new database",
                                      ".set-aside-"};
    void keepTheFileAndStartANewDatabase(AppErrorPanel* panel, const QString& file,
                                         const QByteArray& kept, KeptAs as = kDamaged) {
        ASSERT_NE(panel->retryButton(), nullptr);
        keepTheFileAndStartANewDatabase(panel->retryButton(), file, kept, as);
    }
    void keepTheFileAndStartANewDatabase(QPushButton* wayOn, const QString& file,
                                         const QByteArray& kept, KeptAs as = kDamaged) {
        ASSERT_NE(wayOn, nullptr);
        EXPECT_EQ(wayOn->text(), as.button);
        click(wayOn);
        waitForPage(Page::onboarding);
        const QStringList aside = damaged_files::filesBeside(file, as.suffix);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(damaged_files::bytesOf(dir_.file(aside.first())) == kept);
    }
    QStringList statesWithoutRestoreWait() const {
        QStringList states = gateStates();
        states.removeAll(QStringLiteral("waiting for authentication restore"));
        return states;
    }

    // The page's panel once it shows with its first way on reading `button`, as it does once
    // the language in use has reached it; none when it never does.
    AppErrorPanel* panelOnceItReads(Page page, const QString& button) {
        AppErrorPanel* panel = nullptr;
        const bool shown = pumpUntil([&] {
            panel = gate_->currentPage()->findChild<AppErrorPanel*>();
            return gate_->page() == page && panel != nullptr &&
                   panel->retryButton()->text() == button;
        });
        return shown ? panel : nullptr;
    }
    // Tea, which the register finds by the scan 4006381333931.
    void addScannedTea(const StaffEntity& admin) {
        const std::shared_ptr<AppDatabase> db = container().read(databaseProvider);
        await(db->run([&admin](DbSession& s) {
            s.execute(QStringLiteral("INSERT INTO products (id, business_id, name, price, "
                                     "stock_qty, barcode, created_at, updated_at) VALUES ('p1', "
                                     "?, 'Tea', 100, 10, '4006381333931', 1700000000, "
                                     "1700000000)"),
                      {admin.businessId});
        }));
    }
    // The member's tile on the sign-in page, once it shows, clicked.
    void chooseMember(const StaffEntity& member) {
        QAbstractButton* tile = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (auto* t : visible<QAbstractButton>(QStringLiteral("staffTile")))
                if (t->accessibleName() == member.displayName) tile = t;
            return tile != nullptr;
        }));
        click(tile);
    }
    // The units of the register's cart's first line.
    int64_t firstLineUnits() {
        const CartState cart = container().read(posCartProvider);
        return cart.lines().empty() ? int64_t(0) : cart.lines().front().quantity;
    }

    // The register, once shown, holds the one scan sent on the way to it, and its search field
    // is empty and has the focus.
    void expectTheScanInTheRegister() {
        waitForPage(Page::shell);
        PosScreen* pos = gate_->currentPage()->findChild<PosScreen*>();
        ASSERT_NE(pos, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return firstLineUnits() > 0; })) << "the scan was lost";
        EXPECT_TRUE(pumpUntil([&] { return pos->searchField()->text().isEmpty(); }));
        EXPECT_EQ(firstLineUnits(), 1);
        EXPECT_EQ(QApplication::focusWidget(), pos->searchField());
    }

    AppSessionGate* gate_ = nullptr;
};

TEST_F(SessionGateTest, AFirstStartOnAnEmptyDatabaseWaitsThenShowsTheOnboarding) {
    mountGate();
    EXPECT_EQ(gate_->page(), Page::waiting);
    EXPECT_NE(
        gate_->currentPage()->findChild<QWidget*>(QStringLiteral("circularProgressIndicator")),
        nullptr);
    waitForPage(Page::onboarding);
    EXPECT_EQ(statesWithoutRestoreWait(),
              (QStringList{"database bootstrap loading", "showing first-business onboarding"}));
    const QStringList crumbs = breadcrumbs();
    const auto restoring = crumbs.indexOf("Restoring saved authentication session");
    EXPECT_GE(restoring, 0);
    EXPECT_GT(crumbs.indexOf("Authentication session restore completed"), restoring);
}

TEST_F(SessionGateTest, WithBusinessesAndNobodySignedInItShowsThePinLogin) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountGate();
    waitForPage(Page::pinLogin);
    EXPECT_EQ(gateStates().last(), "showing PIN login; businesses=2");
    // Rebuilds in one state log nothing more.
    const int logged = int(gateStates().size());
    container().invalidate(businessesStreamProvider);
    ASSERT_TRUE(pumpUntil([&] { return container().read(businessesStreamProvider).hasValue(); }));
    EXPECT_EQ(gateStates().size(), logged);
}

TEST_F(SessionGateTest, SigningOutAndInSwitchesBetweenShellAndLoginAndLogsEachReturn) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    await(session().login(admin));  // remembered from an earlier run
    useOverrides({});
    mountGate();
    waitForPage(Page::shell);
    const QString shellState =
        QStringLiteral("showing authenticated shell; role=admin; business=") + admin.businessId;
    EXPECT_EQ(gateStates().last(), shellState);

    auto* menu = gate_->currentPage()->findChild<StaffAccountMenuButton*>();
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    ASSERT_NE(menu->menu(), nullptr);
    menu->menu()->findChild<QAction*>(QStringLiteral("accountMenuSignOut"))->trigger();
    waitForPage(Page::pinLogin);
    EXPECT_FALSE(signedIn().has_value());

    await(session().login(admin));
    waitForPage(Page::shell);
    EXPECT_EQ(statesWithoutRestoreWait(),
              (QStringList{"database bootstrap loading", shellState,
                           "showing PIN login; businesses=1", shellState}));
}

TEST_F(SessionGateTest, TheEndOfASessionClosesEveryPushedPageAndDialogBeforeTheLogin) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    enum class End { accountMenu, sessionCleared };
    for (const End end : {End::accountMenu, End::sessionCleared}) {
        await(session().login(admin));
        if (gate_ == nullptr) mountGate();
        waitForPage(Page::shell);
        QPointer<QWidget> staff = createStaffManagementScreen(container(), nullptr);
        pushPage(gate_, staff);
        QPointer<QWidget> report = new QWidget;
        report->setObjectName(QStringLiteral("someReport"));
        pushPage(staff, report);
        QPointer<QDialog> dialog = new QDialog(report);
        dialog->open();
        ASSERT_TRUE(pumpUntil([&] { return dialog->isVisible(); }));
        // A sheet laid over the whole window, as the register's cart sheet is.
        QPointer<QWidget> sheet = new OverlayPage(gate_);
        sheet->show();
        if (end == End::accountMenu) {
            auto* menu = gate_->currentPage()->findChild<StaffAccountMenuButton*>();
            ASSERT_NE(menu, nullptr);
            menu->openMenu();
            menu->menu()->findChild<QAction*>(QStringLiteral("accountMenuSignOut"))->trigger();
        } else {
            await(session().logout());
        }
        waitForPage(Page::pinLogin);
        EXPECT_TRUE(pumpUntil([&] { return staff == nullptr && report == nullptr; }))
            << "no page of the ended session stays over the login";
        EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
        EXPECT_TRUE(pumpUntil([&] { return sheet == nullptr; }))
            << "no sheet of the ended session stays over the login";
        EXPECT_TRUE(gate_->currentPage()->isVisible());
    }
}

TEST_F(SessionGateTest, ATestsOverridesComeOnTopOfTheFixtures) {
    int runs = 0;
    useOverrides({appBootstrapProvider.overrideWith([&runs](Ref&) {
        ++runs;
        return QtFuture::makeReadyFuture<BootstrapResult>(BootstrapResult{});
    })});
    container().read(appBootstrapProvider);
    EXPECT_EQ(runs, 1);
    // The sign-in fixture's closed server and the session fixture's flavour and preferences.
    EXPECT_EQ(container().read(syncServiceOptionsProvider).baseUrl, closedLoopbackSyncUrl());
    EXPECT_EQ(container().read(appConfigProvider).flavor, AppFlavor::retail);
    EXPECT_EQ(container().read(preferencesStoreProvider), store_);
}

TEST_F(SessionGateTest, RetryOnTheDatabaseErrorPageRunsTheBootstrapAgain) {
    int runs = 0;
    useOverrides({appBootstrapProvider.overrideWith([&runs](Ref&) {
        if (++runs == 1) {
            return QtFuture::makeExceptionalFuture<BootstrapResult>(
                std::make_exception_ptr(PlainException(QStringLiteral("disk is full"))));
        }
        return QtFuture::makeReadyFuture<BootstrapResult>(BootstrapResult{});
    })});
    mountGate();
    ASSERT_TRUE(pumpUntil([&] { return gate_->page() == Page::databaseError; }));
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), "Could not start: Disk is full.");
    EXPECT_EQ(panel->retryButton()->text(), "Retry");
    EXPECT_TRUE(gateStates().contains("database bootstrap failed: Exception: disk is full"));

    click(panel->retryButton());
    waitForPage(Page::onboarding);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(gateStates().last(), "showing first-business onboarding");
}

// The failed database remembers its failure; only a new instance can see the mended file.
// The file is whole to SQLite (a damaged one has a page of its own): it carries today's
// version without today's tables, so the open fails on its indexes.
TEST_F(SessionGateTest, RetryAfterTheDatabaseFileIsMendedOpensItAfresh) {
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    SqliteConnection::open(file)->execute(
        QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
    useOverrides({});
    mountGate();
    ASSERT_TRUE(pumpUntil([&] { return gate_->page() == Page::databaseError; }));
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);

    ASSERT_TRUE(QFile::remove(file));
    click(panel->retryButton());
    const auto finishedRuns = [&] {
        const QString log = logText();
        return log.count(QStringLiteral("Database bootstrap failed")) +
               log.count(QStringLiteral("Database bootstrap completed"));
    };
    ASSERT_TRUE(pumpUntil([&] { return finishedRuns() == 2 && gate_->sessionRestored(); }));
    pump();
    ASSERT_TRUE(pumpUntil(
        [&] { return gate_->page() == Page::onboarding || gate_->page() == Page::databaseError; }));
    EXPECT_EQ(gate_->page(), Page::onboarding);
    EXPECT_EQ(logText().count(QStringLiteral("Database bootstrap failed")), 1);
    EXPECT_EQ(logText().count(QStringLiteral("Database bootstrap started")), 2);
}

// A damaged sales tree no longer opens to the PIN login as if whole: the gate shows one page
// that names the file kept, and its way on sets the file aside and starts a new database.
TEST_F(SessionGateTest, ADamagedDatabaseShowsOnePageThatKeepsItAndStartsANewOne) {
    createBusiness(QStringLiteral("Corner Shop"));
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});  // the database in use is closed
    damaged_files::damageTableTree(file, QStringLiteral("sales"));
    const QByteArray damaged = damaged_files::bytesOf(file);
    useOverrides({});
    mountGate();
    waitForPage(Page::databaseDamaged);
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->message().startsWith("The shop's database is damaged."));
    EXPECT_TRUE(panel->message().contains(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(panel->message().contains("recovery code or its pairing code"));
    EXPECT_EQ(damaged_files::bytesOf(file), damaged) << "nothing written";
    keepTheFileAndStartANewDatabase(panel, file, damaged);
}

// Another program's file in the shop's place gets a page of its own with the same way on,
// instead of a start error with only Retry: one with none of the app's tables, a shop program's
// that shares the names `products` and `customers`, and one whose `businesses` table has the
// columns every file of this app's first versions had, at versions this app has and has not
// written. The page says the file is not this app's and where it stays; it never calls it
// damaged.
TEST_F(SessionGateTest, AnotherProgramsFileShowsThePageThatKeepsItAndStartsANewOne) {
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    const QString notes = damaged_files::anotherProgramsNotes();
    const QString shopProgram = damaged_files::aShopProgramsTables();
    const QString businesses = damaged_files::anotherProgramsBusinesses();
    const std::pair<QString, int> files[] = {
        {notes, 32},       {shopProgram, 0},
        {shopProgram, 5},  {shopProgram, 30},
        {shopProgram, 32}, {shopProgram, 33},
        {businesses, 10},  {businesses, 12},
        {businesses, 13},  {damaged_files::aLoneBusinessesTable(), 12}};
    for (const auto& [tables, version] : files) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(tables.left(20)).arg(version).toStdString());
        delete gate_;
        gate_ = nullptr;
        useOverrides({});  // the database in use is closed
        QFile::remove(file);
        for (const QString& aside : damaged_files::filesBeside(file, ".another-program-"))
            QFile::remove(dir_.file(aside));
        SqliteConnection::open(file)->execute(
            tables + QStringLiteral("PRAGMA user_version = %1;").arg(version));
        const QByteArray theirs = damaged_files::bytesOf(file);
        useOverrides({});
        mountGate();
        waitForPage(Page::anotherProgramsFile);
        auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
        ASSERT_NE(panel, nullptr);
        const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        EXPECT_EQ(panel->message(),
                  texts->databaseNotThisApps() + "\n\n" +
                      texts->keepFileAsideWaysOn(QChar(0x2066) + QDir::toNativeSeparators(file) +
                                                 QChar(0x2069)));
        EXPECT_TRUE(panel->message().startsWith("This file is not a database of this app"));
        EXPECT_FALSE(panel->message().contains("damaged")) << panel->message().toStdString();
        EXPECT_TRUE(damaged_files::bytesOf(file) == theirs) << "nothing written";
        EXPECT_TRUE(damaged_files::filesBeside(file, ".before-upgrade").isEmpty()) << "no copy";
        keepTheFileAndStartANewDatabase(panel, file, theirs, kAnotherProgramsFile);
    }
}

// A file that passes the open-time checks and still cannot be started (it carries today's
// version without today's tables, so the open fails on its indexes) offers the same way on
// beside Retry, instead of Retry alone, which fails the same way each time. The file is not
// known to be damaged, and is not called so: it is kept aside unchanged, and the page says
// where.
TEST_F(SessionGateTest, AStartThatFailsOnTheFileAlsoOffersToKeepItAndStartANewOne) {
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});  // the database in use is closed
    QFile::remove(file);
    SqliteConnection::open(file)->execute(
        QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
    const QByteArray kept = damaged_files::bytesOf(file);
    useOverrides({});
    mountGate();
    ASSERT_TRUE(pumpUntil([&] { return gate_->page() == Page::databaseError; }));
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->message().startsWith("Could not start: ")) << panel->message().toStdString();
    EXPECT_TRUE(panel->message().contains(
        "To go on, keep the file " + QString(QChar(0x2066)) + QDir::toNativeSeparators(file) +
        QChar(0x2069) + " aside and start a new database: it stays unchanged in the same folder"))
        << panel->message().toStdString();
    EXPECT_FALSE(panel->message().contains("damaged")) << panel->message().toStdString();
    ASSERT_NE(panel->retryButton(), nullptr);
    EXPECT_EQ(panel->retryButton()->text(), "Retry");
    QPushButton* wayOn = nullptr;
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b != panel->retryButton()) wayOn = b;
    keepTheFileAndStartANewDatabase(wayOn, file, kept, kSetAside);
}

// The damaged page's one way on is whole at every size, and in Arabic the path keeps its
// order: the card grows to hold the button's label on one line, and where the window is too
// narrow for that the label takes two.
TEST_F(SessionGateTest, TheDamagedPagesWayOnIsWholeAtEverySize) {
    createBusiness(QStringLiteral("Corner Shop"));
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});
    damaged_files::damageTableTree(file, QStringLiteral("sales"));
    useOverrides({});
    for (const char* language : {"en", "ar", "de"}) {
        SCOPED_TRACE(language);
        scope_->setAppLocale(QLocale(QString::fromLatin1(language)));
        const auto texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        if (gate_ == nullptr) mountGate();
        AppErrorPanel* panel =
            panelOnceItReads(Page::databaseDamaged, texts->keepDamagedFileAndStartNew());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->message().contains(QChar(0x2066) + QDir::toNativeSeparators(file) +
                                              QChar(0x2069)));
        for (const QSize size : {QSize(1280, 800), QSize(1024, 768), QSize(480, 600)}) {
            resizeWindow(size.width(), size.height());
            pump();
            QPushButton* button = panel->retryButton();
            const QString label = button->text();
            const QFontMetrics metrics(button->font());
            const QRect inWindow(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(window_->rect().contains(inWindow)) << size.width();
            if (size.width() >= 1024) {
                EXPECT_GE(button->width(), metrics.horizontalAdvance(label)) << size.width();
            }
            // The lines the label takes at the width the button has fit its height.
            const int room = button->sizeHint().width() - metrics.horizontalAdvance(label);
            const QRect needed = metrics.boundingRect(QRect(0, 0, button->width() - room, 10000),
                                                      Qt::TextWordWrap, label);
            EXPECT_LE(needed.height(), button->height()) << size.width();
            EXPECT_LE(needed.width(), button->width()) << size.width();
        }
        resizeWindow(1100, 800);
    }
}

// A file older than any the upgrade carries over is reset after its copy is kept, yet not in
// silence: before the onboarding the person is told once that an old file was found, where its
// copy is, and that a new shop begins. Enter reads the notice and goes on; the next start does
// not say it again.
TEST_F(SessionGateTest, AnOldFileIsResetWithANoticeThatSaysOnceWhereItsCopyIs) {
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});  // the database in use is closed
    QFile::remove(file);
    SqliteConnection::open(file)->execute(damaged_files::anotherProgramsBusinesses() +
                                          QStringLiteral("PRAGMA user_version = 5;"));
    useOverrides({});
    mountGate();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    waitForPage(Page::oldFileKept);
    const QStringList copies = damaged_files::filesBeside(file, ".before-upgrade-5-");
    ASSERT_EQ(copies.size(), 1);
    const QString copy = dir_.file(copies.first());
    EXPECT_EQ(damaged_files::countIn(copy, "SELECT COUNT(*) FROM businesses"), 40);
    EXPECT_EQ(damaged_files::countIn(copy, "SELECT COUNT(*) FROM products"), 30);
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    EXPECT_EQ(
        panel->message(),
        texts->oldDatabaseFileKept(QChar(0x2066) + QDir::toNativeSeparators(copy) + QChar(0x2069)));
    EXPECT_EQ(panel->retryButton()->text(), texts->continueAction());
    ASSERT_EQ(QApplication::focusWidget(), panel->retryButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitForPage(Page::onboarding);
    EXPECT_EQ(gateStates().filter("an old database was kept as").size(), 1);

    // The next start finds a file of today's version: nothing to say.
    delete gate_;
    gate_ = nullptr;
    useOverrides({});
    mountGate();
    waitForPage(Page::onboarding);
    EXPECT_EQ(gateStates().filter("an old database was kept as").size(), 1);
    EXPECT_EQ(damaged_files::filesBeside(file, ".before-upgrade-").size(), 1);
}

namespace {

// A good shop of version 32 whose upgrade fails: today's tables but the payments set aside of
// version 33, whose name an index of the shop's own already has.
void writeAShopWhoseUpgradeFails(const QString& file, std::shared_ptr<PreferencesStore> store) {
    damaged_files::writeShop(file, std::move(store));
    auto c = SqliteConnection::open(file);
    c->execute(QStringLiteral("DROP TABLE set_aside_payments"));
    c->execute(QStringLiteral("CREATE INDEX set_aside_payments ON sales (created_at)"));
    c->setUserVersion(32);
}

}  // namespace

// A bootstrap that fails on the shop's own good file says that the file could not be upgraded,
// that it is kept unchanged and where its copy is, and offers Retry, in the chosen language;
// it neither calls the file damaged nor offers a new database. In Arabic both paths read whole
// from left to right. Enter retries, the page's default way on.
TEST_F(SessionGateTest, AGoodShopWhoseUpgradeFailsShowsTheUpgradePageWithRetry) {
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});  // the database in use is closed
    QFile::remove(file);
    writeAShopWhoseUpgradeFails(file, store_);
    const QByteArray shop = damaged_files::bytesOf(file);
    useOverrides({});
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        scope_->setAppLocale(QLocale(QString::fromLatin1(language)));
        const auto texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        if (gate_ == nullptr) mountGate();
        AppErrorPanel* panel = panelOnceItReads(Page::databaseError, texts->retry());
        ASSERT_NE(panel, nullptr);
        const QStringList copies = damaged_files::filesBeside(file, ".before-upgrade-32-");
        ASSERT_EQ(copies.size(), 1);
        const QString copy = QDir::toNativeSeparators(dir_.file(copies.first()));
        EXPECT_EQ(panel->message(),
                  texts->databaseUpgradeFailed(
                      QChar(0x2066) + QDir::toNativeSeparators(file) + QChar(0x2069),
                      QChar(0x2066) + copy + QChar(0x2069)));
        EXPECT_FALSE(panel->message().contains(texts->databaseDamagedWaysOn()));
        EXPECT_EQ(panel->wayOnButton(), nullptr) << "no new database is offered";
        EXPECT_EQ(panel->findChildren<QPushButton*>().size(), 1);
        auto* label = panel->findChild<QLabel*>(QStringLiteral("appErrorPanelMessage"));
        for (const QString& path : {QDir::toNativeSeparators(file), copy}) {
            const PathLines lines = pathLinesIn(label, path);
            ASSERT_TRUE(lines.found) << path.toStdString();
            EXPECT_TRUE(lines.sharedWith.isEmpty()) << lines.sharedWith.toStdString();
            EXPECT_TRUE(lines.leftToRight);
        }
        EXPECT_TRUE(damaged_files::bytesOf(file) == shop) << "the shop's file is unchanged";
        EXPECT_EQ(damaged_files::countIn(dir_.file(copies.first()), "SELECT COUNT(*) FROM sales"),
                  3);
    }
    EXPECT_TRUE(logText().contains("there is already an index named set_aside_payments"))
        << logText().toStdString();
    // Enter, with nothing else focused, retries: the start runs again (and keeps another copy).
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_EQ(QApplication::focusWidget(), panel->retryButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(pumpUntil(
        [&] { return damaged_files::filesBeside(file, ".before-upgrade-32-").size() == 2; }));
    EXPECT_TRUE(damaged_files::bytesOf(file) == shop);
}

// The damaged page's button, once focused, takes Enter as its click, as it takes Space.
TEST_F(SessionGateTest, EnterOnTheDamagedPagesFocusedButtonKeepsTheFileAndStartsANewOne) {
    createBusiness(QStringLiteral("Corner Shop"));
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    useOverrides({});
    damaged_files::damageTableTree(file, QStringLiteral("sales"));
    const QByteArray damaged = damaged_files::bytesOf(file);
    useOverrides({});
    mountGate();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    waitForPage(Page::databaseDamaged);
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->retryButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), panel->retryButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitForPage(Page::onboarding);
    const QStringList aside = damaged_files::filesBeside(file, ".damaged-");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(damaged_files::bytesOf(dir_.file(aside.first())) == damaged);
}

// Damage met later, on a read of any screen, brings the same page up over what was shown.
TEST_F(SessionGateTest, DamageMetMidSessionBringsTheDamagedPageUp) {
    createBusiness(QStringLiteral("Corner Shop"));
    mountGate();
    waitForPage(Page::pinLogin);
    const QString file = dir_.file(QStringLiteral("tallymar.sqlite"));
    damaged_files::damageTableTree(file, QStringLiteral("businesses"));
    damaged_files::bumpChangeCounter(file);
    container().invalidate(businessesStreamProvider);
    waitForPage(Page::databaseDamaged);
}

// Reads work on a file that cannot be written, so without a check the first sale is the first
// to fail. The connection is made to refuse writes the way SQLite refuses them for a read-only
// file: the test may run with rights that ignore file permissions.
TEST_F(SessionGateTest, ADatabaseThatCannotBeWrittenStopsTheStartWithASentence) {
    useOverrides({});
    const std::shared_ptr<AppDatabase> db = container().read(databaseProvider);
    db->run([](DbSession& s) {
          s.execute(QStringLiteral("PRAGMA query_only = ON"));
      }).waitForFinished();
    mountGate();
    ASSERT_TRUE(pumpUntil(
        [&] { return gate_->page() == Page::databaseError || gate_->page() == Page::onboarding; }));
    ASSERT_EQ(gate_->page(), Page::databaseError);
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), QStringLiteral("Could not start: The database ") + QChar(0x2066) +
                                    QDir::toNativeSeparators(db->filePath()) + QChar(0x2069) +
                                    QStringLiteral(" cannot be written. Check that the file and "
                                                   "its folder may be changed."));
    EXPECT_TRUE(
        logText().contains("Database bootstrap failed: SqliteException(8): attempt to "
                           "write a readonly database"))
        << logText().toStdString();
}

// In the chosen language the page is wholly that language's: the reason, the file it names
// (kept left to right inside the sentence) and the button.
TEST_F(SessionGateTest, AStartUpPageSpeaksTheChosenLanguageAndNamesTheFile) {
    useOverrides({});
    const std::shared_ptr<AppDatabase> db = container().read(databaseProvider);
    db->run([](DbSession& s) {
          s.execute(QStringLiteral("PRAGMA query_only = ON"));
      }).waitForFinished();
    const QString file = db->filePath();
    const QString isolated = QChar(0x2066) + QDir::toNativeSeparators(file) + QChar(0x2069);
    for (const char* language : {"ar", "de", "en"}) {
        SCOPED_TRACE(language);
        scope_->setAppLocale(QLocale(QString::fromLatin1(language)));
        const auto texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        if (gate_ == nullptr) mountGate();
        AppErrorPanel* panel = panelOnceItReads(Page::databaseError, texts->retry());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->message(),
                  texts->couldNotStart(texts->databaseFileCannotBeWritten(isolated)));
        EXPECT_TRUE(panel->message().contains(isolated));
        if (QByteArray(language) != "en") {
            EXPECT_FALSE(panel->message().contains(QStringLiteral("cannot be written")));
            EXPECT_NE(panel->retryButton()->text(), QStringLiteral("Retry"));
        }
    }
}

// The copy kept before an upgrade could not be made (its folder cannot be written): the page
// says so once, with the reason after it, in the chosen language.
TEST_F(SessionGateTest, TheUpgradeCopyPageSaysOnceThatTheCopyCouldNotBeMade) {
    const QString copy = dir_.file(QStringLiteral("tallymar.sqlite.before-v9"));
    useOverrides({appBootstrapProvider.overrideWith([copy](Ref&) {
        return QtFuture::makeExceptionalFuture<BootstrapResult>(std::make_exception_ptr(
            DatabaseCopyFailedError(copy, QStringLiteral("attempt to write a readonly database"),
                                    8 /* SQLITE_READONLY */)));
    })});
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        scope_->setAppLocale(QLocale(QString::fromLatin1(language)));
        const auto texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
        const QString expected = texts->databaseCopyFailed(
            QChar(0x2066) + QDir::toNativeSeparators(copy) + QChar(0x2069),
            texts->databaseCannotBeWritten());
        if (gate_ == nullptr) mountGate();
        ASSERT_TRUE(pumpUntil([&] {
            auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
            return gate_->page() == Page::databaseError && panel != nullptr &&
                   panel->message() == expected;
        })) << gate_->currentPage()->findChild<AppErrorPanel*>()->message().toStdString();
    }
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    scope_->setAppLocale(QLocale(QStringLiteral("en")));
    ASSERT_TRUE(pumpUntil([&] {
        panel = gate_->currentPage()->findChild<AppErrorPanel*>();
        return panel != nullptr && panel->message().startsWith(QStringLiteral("Before"));
    }));
    EXPECT_EQ(panel->message().count(QStringLiteral("could not be made")), 1)
        << panel->message().toStdString();
}

TEST_F(SessionGateTest, RetryOnTheBusinessesErrorPageReadsTheListAgain) {
    int reads = 0;
    useOverrides({businessesStreamProvider.overrideWith([&reads](Ref&) {
        const bool fail = ++reads == 1;
        return Stream<std::vector<BusinessEntity>>(
            [fail](Stream<std::vector<BusinessEntity>>::Sink sink) -> std::function<void()> {
                if (fail) {
                    sink.addError(std::make_exception_ptr(StateError(QStringLiteral("locked"))));
                } else {
                    sink.add({});
                }
                return {};
            });
    })});
    mountGate();
    ASSERT_TRUE(pumpUntil([&] { return gate_->page() == Page::businessesError; }));
    auto* panel = gate_->currentPage()->findChild<AppErrorPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->message(), "Could not load businesses: Locked.");
    EXPECT_FALSE(gateStates().join('|').contains("locked"));  // this state is not logged
    click(panel->retryButton());
    waitForPage(Page::onboarding);
}

TEST_F(SessionGateTest, ARestoreThatFailsIsLoggedAndTheLoginIsShown) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    await(session().login(admin));
    // The staff read of the restore goes to a database that refuses every job.
    auto refusing =
        std::make_shared<AppDatabase>(dir_.file(QStringLiteral("other.sqlite")), store_);
    refusing->close();
    useOverrides(
        {staffRepositoryProvider.overrideWith([refusing](Ref&) -> std::shared_ptr<StaffRepository> {
            return std::make_shared<StaffRepositoryImpl>(refusing);
        })});
    mountGate();
    waitForPage(Page::pinLogin);
    EXPECT_FALSE(signedIn().has_value());
    EXPECT_TRUE(logText().contains("Authentication session restore failed"))
        << logText().toStdString();
    EXPECT_FALSE(breadcrumbs().contains("Authentication session restore completed"));
}

// A cashier signs in from the keyboard (the member's tile, the PIN and Enter) and scans at
// once, while a large shop's products are still being read: the scan, its digits and Enter
// in one burst, is one unit, and the register's search field has the focus.
TEST_F(SessionGateTest, AScanRightAfterSignInIsTakenByTheRegistersSearchField) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    addScannedTea(admin);
    const std::shared_ptr<AppDatabase> db = container().read(databaseProvider);
    mountGate();
    waitForPage(Page::pinLogin);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    chooseMember(admin);
    // Once signed in, the database's one worker is held, so the register's reads of the
    // products wait behind it as they would over a long catalogue.
    QSemaphore held;
    QFuture<void> blocked;
    ProviderSubscription signedInWatch = container().listen(
        authSessionProvider,
        [&](const std::optional<StaffEntity>*, const std::optional<StaffEntity>& next) {
            if (next && !blocked.isValid())
                blocked = db->run([&held](DbSession&) { held.acquire(); });
        });
    key_bursts::burst(window_.get(), QStringLiteral("1234"), Qt::Key_Return);
    waitForPage(Page::shell);
    ASSERT_TRUE(blocked.isValid());
    PosScreen* pos = gate_->currentPage()->findChild<PosScreen*>();
    ASSERT_NE(pos, nullptr);
    EXPECT_FALSE(pos->searchField()->isVisible()) << "the products are still being read";
    key_bursts::burst(window_.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
    held.release();
    ASSERT_TRUE(finishes(blocked));
    const auto units = [&] { return firstLineUnits(); };
    ASSERT_TRUE(pumpUntil([&] { return units() > 0; })) << "the scan was lost";
    EXPECT_TRUE(pumpUntil([&] { return pos->searchField()->text().isEmpty(); }));
    EXPECT_EQ(QApplication::focusWidget(), pos->searchField());
    // And the next one, typed a moment later.
    key_bursts::burst(window_.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return units() == 2; }));
    EXPECT_EQ(container().read(posCartProvider).lines().size(), 1u);
}

// A scan sent at once after the PIN's Enter, at each moment of the way to the register: with
// the Enter itself, while the PIN is being checked (the database's one worker held), once the
// member is signed in but the shell not yet built, and as the register shows, before it has
// given the focus to anything. Each is one unit, and the register's search field has the focus.
TEST_F(SessionGateTest, AScanRightAfterThePinsEnterIsNeverLost) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    addScannedTea(admin);
    const std::shared_ptr<AppDatabase> db = container().read(databaseProvider);
    const QString code = QStringLiteral("4006381333931");
    enum class Moment { withTheEnter, whileThePinIsChecked, onceSignedIn, asTheRegisterShows };
    const std::pair<Moment, const char*> moments[] = {
        {Moment::withTheEnter, "with the Enter"},
        {Moment::whileThePinIsChecked, "while the PIN is checked"},
        {Moment::onceSignedIn, "once signed in"},
        {Moment::asTheRegisterShows, "as the register shows"}};
    mountGate();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    for (const auto& [when, name] : moments) {
        SCOPED_TRACE(name);
        const Moment moment = when;
        waitForPage(Page::pinLogin);
        chooseMember(admin);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
        QSemaphore held;
        QFuture<void> blocked;
        ProviderSubscription signedInWatch = container().listen(
            authSessionProvider,
            [&](const std::optional<StaffEntity>*, const std::optional<StaffEntity>& next) {
                if (next && moment == Moment::onceSignedIn)
                    key_bursts::burst(window_.get(), code, Qt::Key_Return);
            });
        // The register's first showing, before its own first turn.
        bool sent = false;
        struct ShowWatch : QObject {
            std::function<void(QObject*)> seen;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show) seen(watched);
                return false;
            }
        } watch;
        watch.seen = [&](QObject* watched) {
            if (moment != Moment::asTheRegisterShows || sent) return;
            if (qobject_cast<PosScreen*>(watched) == nullptr) return;
            sent = true;
            key_bursts::burst(window_.get(), code, Qt::Key_Return);
        };
        qApp->installEventFilter(&watch);
        if (moment == Moment::whileThePinIsChecked)
            blocked = db->run([&held](DbSession&) { held.acquire(); });
        key_bursts::burst(window_.get(), QStringLiteral("1234"), Qt::Key_Return);
        if (moment == Moment::withTheEnter || moment == Moment::whileThePinIsChecked)
            key_bursts::burst(window_.get(), code, Qt::Key_Return);
        if (blocked.isValid()) {
            EXPECT_EQ(gate_->page(), Page::pinLogin) << "the PIN is still being checked";
            held.release();
            ASSERT_TRUE(finishes(blocked));
        }
        expectTheScanInTheRegister();
        qApp->removeEventFilter(&watch);
        signedInWatch.close();
        await(session().logout());
    }
}

// The PIN typed on the keyboard, then Unlock pressed instead of Enter: with the mouse, or with
// Space once Tab has reached it. A scan sent at once, while the PIN is checked, is one unit in
// the register, and the PIN typed before it is not typed again there.
TEST_F(SessionGateTest, AScanRightAfterUnlockIsTakenByTheRegister) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    addScannedTea(admin);
    enum class Way { mouse, spaceOnTheFocusedButton };
    const std::pair<Way, const char*> ways[] = {
        {Way::mouse, "clicked with the mouse"},
        {Way::spaceOnTheFocusedButton, "Space on the button reached by Tab"}};
    mountGate();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        waitForPage(Page::pinLogin);
        chooseMember(admin);
        auto* screen = qobject_cast<PinLoginScreen*>(gate_->currentPage());
        ASSERT_NE(screen, nullptr);
        auto* unlock = screen->findChild<QPushButton*>(QStringLiteral("pinUnlockButton"));
        ASSERT_NE(unlock, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
        key_bursts::burst(window_.get(), QStringLiteral("1234"));
        ASSERT_TRUE(pumpUntil([&] { return screen->pin() == QStringLiteral("1234"); }));
        if (way == Way::mouse) {
            QTest::mouseClick(unlock, Qt::LeftButton);
        } else {
            for (int i = 0; i < 40 && QApplication::focusWidget() != unlock; ++i)
                key_bursts::press(window_.get(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), unlock);
            key_bursts::press(window_.get(), Qt::Key_Space);
        }
        ASSERT_TRUE(screen->isBusy()) << "the PIN is being checked";
        key_bursts::burst(window_.get(), QStringLiteral("4006381333931"), Qt::Key_Return);
        expectTheScanInTheRegister();
        await(session().logout());
    }
}

// A wrong PIN sent by a click on Unlock: the digits typed while it was checked are no part of
// the next attempt, and the focus is back on the PIN entry, so the next digit typed is the
// PIN's first.
TEST_F(SessionGateTest, AWrongPinByUnlockLeavesTheFocusOnThePinEntry) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    mountGate();
    waitForPage(Page::pinLogin);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    chooseMember(admin);
    auto* screen = qobject_cast<PinLoginScreen*>(gate_->currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
    key_bursts::burst(window_.get(), QStringLiteral("9999"));
    ASSERT_TRUE(pumpUntil([&] { return screen->pin() == QStringLiteral("9999"); }));
    auto* unlock = screen->findChild<QPushButton*>(QStringLiteral("pinUnlockButton"));
    ASSERT_NE(unlock, nullptr);
    QTest::mouseClick(unlock, Qt::LeftButton);
    ASSERT_TRUE(screen->isBusy());
    key_bursts::burst(window_.get(), QStringLiteral("55"));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(notice(), "Incorrect PIN");
    EXPECT_EQ(gate_->page(), Page::pinLogin);
    EXPECT_EQ(screen->selectedStaffId(), admin.id);
    EXPECT_EQ(screen->pin(), QString()) << "keys typed during the check became PIN digits";
    EXPECT_EQ(QApplication::focusWidget(),
              screen->findChild<QWidget*>(QStringLiteral("pinDotsRow")));
    key_bursts::burst(window_.get(), QStringLiteral("7"));
    EXPECT_TRUE(pumpUntil([&] { return screen->pin() == QStringLiteral("7"); }))
        << "the digit went elsewhere: " << screen->pin().toStdString();
    EXPECT_FALSE(signedIn().has_value());
}

TEST_F(SessionGateTest, TheBackgroundLockSignsOutOnlyAfterMoreThanFiveMinutes) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    mountGate();
    waitForPage(Page::pinLogin);
    await(session().login(admin));
    waitForPage(Page::shell);

    gate_->didChangeAppLifecycleState(AppLifecycleState::hidden);
    clock_->advance(290 * 1000);
    gate_->didChangeAppLifecycleState(AppLifecycleState::resumed);
    pump();
    EXPECT_EQ(gate_->page(), Page::shell);

    gate_->didChangeAppLifecycleState(AppLifecycleState::inactive);  // nothing
    EXPECT_FALSE(store_->containsKey(AuthSessionNotifier::kBackgroundedAtKey));
    gate_->didChangeAppLifecycleState(AppLifecycleState::paused);
    clock_->advance(301 * 1000);
    gate_->didChangeAppLifecycleState(AppLifecycleState::resumed);
    waitForPage(Page::pinLogin);
    EXPECT_FALSE(signedIn().has_value());
}

TEST(AppLifecycleObserverTest, MinimisingOrHidingPausesAndActivationResumes) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    std::vector<AppLifecycleState> seen;
    AppLifecycleObserver observer(&window, [&](AppLifecycleState s) { seen.push_back(s); });
    const auto send = [&](QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(&window, &event);
    };

    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowMinimized);  // still paused: no second report
    send(QEvent::WindowActivate);                // activation while minimised is no return
    window.setWindowState(Qt::WindowNoState);
    send(QEvent::WindowActivate);
    send(QEvent::WindowActivate);
    window.hide();
    window.show();
    send(QEvent::WindowActivate);
    // Closing the window is quitting, not going to the background.
    window.close();
    EXPECT_EQ(seen, (std::vector<AppLifecycleState>{
                        AppLifecycleState::paused, AppLifecycleState::resumed,
                        AppLifecycleState::paused, AppLifecycleState::resumed}));
}

}  // namespace
