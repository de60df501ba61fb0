/*
 * Runs the application's start-up and its data wipe against real files in temporary folders and
 * judges them by what they leave in the database, the preferences, the folders and the log.
 * BootstrapFixture redirects the home folder and the logger first; a test then prepares a database
 * or leftovers, calls bootstrap() and compares the results. The upgrade tests fake an older file
 * by undoing parts of the current schema and lowering its version number. The wipe tests also play
 * the next start by reading the preferences file into a new store. The logger, the environment
 * variables and the wipe hook are process-wide, so their set-up has to precede the code that uses
 * them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/database/asset_path_migration.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/diagnostics/crash_logger.h"
#include "core/providers/app_bootstrap_provider.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "provider_test_support.h"
#include "support/damaged_files.h"

using namespace provider_test;

namespace {

// The app's own log in a folder of the test, and platform folders below a home of its own.
struct BootstrapFixture : ProviderFixture {
    TempDir home;
    // Built from home, so it has to be declared after it.
    QString logs = home.file("logs");

    BootstrapFixture() {
        // Set before a test asks QStandardPaths or the bootstrap for a folder; a path looked up
        // earlier would lie in the real home.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.file("data").toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", home.file("docs").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(logs);
        // The logger is static and outlives a test, so what an earlier one configured is dropped
        // before initialize, and the destructor drops this one's settings in turn.
        CrashLogger::resetForTesting();
        CrashLoggerEnvironment env = CrashLoggerEnvironment::system();
        // A copy for the lambda to capture by value, so that it does not depend on the fixture.
        // Every other variable name gets an empty answer, which keeps the machine's own settings
        // out.
        const QString dir = logs;
        env.variable = [dir](const QString& name) {
            return name == "TALLYMAR_LOG_DIR" ? dir : QString();
        };
        CrashLogger::initialize(env);
    }
    ~BootstrapFixture() { CrashLogger::resetForTesting(); }

    // Returns the entries from their level on, leaving out what stands before it: a line "<time>
    // [INFO] Done" becomes "[INFO] Done". Lines without " [" are skipped, and a log that cannot be
    // opened gives an empty list.
    QStringList logLines() {
        QFile file(CrashLogger::logFilePath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n")) {
            const int level = line.indexOf(" [");
            // The logger's own first entry says the process started.
            if (level >= 0 && !line.contains("App process started")) out << line.mid(level + 1);
        }
        return out;
    }
    // Waits for the bootstrap and returns its error text, "" on success.
    QString bootstrap() {
        Watch run(container, appBootstrapProvider);
        // Running out of time gives a text of its own, so it cannot pass for success, which is the
        // empty string.
        if (!run.waitFor([](const auto& v) { return !v.isLoading(); })) return "still running";
        if (!run.last().hasError()) return {};
        // The error is held as an exception_ptr, and rethrowing is the way to reach its text. One
        // not derived from std::exception would leave this method as a throw.
        try {
            std::rethrow_exception(run.last().error());
        } catch (const std::exception& e) {
            return errorDisplayText(e);
        }
    }
};

}  // namespace

TEST(Bootstrap, OpensTheFileMakesPathsRelativeAndSeedsInOrder) {
    BootstrapFixture f;
    // Asked after the fixture has redirected the folders, so the image path stored below lies
    // under the same root that the bootstrap will strip.
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    {
        // A file of the previous version with a business and no staff.
        AppDatabase old(f.path, f.preferences);
        await(old.run([&](DbSession& s) {
            s.execute("INSERT INTO businesses (id, name, created_at) VALUES ('b', 'Shop', 0)");
            s.execute(
                "INSERT INTO products (id, business_id, name, price, created_at, updated_at, "
                "image) VALUES ('p', 'b', 'Tea', 100, 0, 0, ?)",
                {support + "/product_images/tea.png"});
            // A file of that version has no trigger naming the column.
            s.execute("DROP TRIGGER trg_categories_sync_changed_columns");
            // Nor does the connection's own, which every open makes.
            s.execute("DROP TRIGGER temp.trg_categories_sync_known_row");
            // SQLite refuses to drop a column that a trigger still names, so both triggers have to
            // be gone before this.
            s.execute("ALTER TABLE categories DROP COLUMN icon_name");
        }));
    }
    // Done once old has gone out of scope, and through a bare connection, so the file is merely
    // relabelled here. The bootstrap then finds version 29 and upgrades it.
    SqliteConnection::open(f.path)->setUserVersion(29);

    EXPECT_EQ(f.bootstrap(), "");
    QStringList lines = f.logLines();
    // The copy kept before the upgrade, named with its time.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // takeAt also removes the entry whose ending varies, so the remaining three can be compared
    // word for word.
    EXPECT_TRUE(lines.takeAt(1).startsWith("[INFO] Database of version 29 copied to "));
    EXPECT_EQ(lines, (QStringList{"[INFO] Database bootstrap started",
                                  "[INFO] Asset path migration completed",
                                  "[INFO] Database bootstrap completed"}));
    // Three results in one string: the image path made relative, the staff member seeded for a
    // business that had none, and a count of 1 for the column the upgrade put back. In SQL, ||
    // with a NULL part gives NULL, so a missing image or staff row cannot go unnoticed.
    EXPECT_EQ(await(f.db()->run([](DbSession& s) {
                  return std::get<QString>(s.selectValue(
                      "SELECT (SELECT image FROM products) || '|' || (SELECT display_name || ':' "
                      "|| role FROM staff_users) || '|' || (SELECT COUNT(*) FROM "
                      "pragma_table_info('categories') WHERE name = 'icon_name')"));
              })),
              "product_images/tea.png|Owner:admin|1");
}

TEST(Bootstrap, AFailedUpgradeIsRecordedAndRetryFailsTheSameWay) {
    BootstrapFixture f;
    {
        // A shop of version 32, whose upgrade fails: an index of its own already has the name
        // of the table that version 33 brought.
        damaged_files::writeShop(f.path, f.preferences);
        auto raw = SqliteConnection::open(f.path);
        // Tables and indexes share one namespace in SQLite, so creating a table under this name
        // fails while the index exists.
        raw->execute(
            "DROP TABLE set_aside_payments;"
            "CREATE INDEX set_aside_payments ON sales (created_at)");
        raw->setUserVersion(32);
    }
    const QString error = f.bootstrap();
    ASSERT_FALSE(error.isEmpty());
    QStringList lines = f.logLines();
    // Guards the indexing below: one entry is taken out, and two must still be left.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[INFO] Database bootstrap started");
    // The copy kept before the upgrade, which then failed.
    EXPECT_TRUE(lines.takeAt(1).startsWith("[INFO] Database of version 32 copied to "));
    // With the copy entry taken out, index 1 is the third entry that was written.
    EXPECT_TRUE(lines[1].startsWith("[ERROR] Database bootstrap failed: "))
        << lines[1].toStdString();
    // The path migration follows the opening of the database, so a failed upgrade must stop the
    // bootstrap before it.
    EXPECT_FALSE(lines.join('\n').contains("Asset path migration completed"));

    // Mending the file does not help the instance that failed; the retry fails alike.
    SqliteConnection::open(f.path)->execute("DROP INDEX set_aside_payments");
    f.container.invalidate(appBootstrapProvider);
    // Invalidating the bootstrap provider runs the bootstrap again but creates no second database
    // object, so the first failure is reported again even though the file is now mended.
    EXPECT_EQ(f.bootstrap(), error);
    EXPECT_EQ(f.databasesMade, 1);
}

TEST(AssetPaths, StoredPathsBecomeRelativeToTheApplicationFolders) {
    const AssetRoots roots{"/home/u/.local/share/tallymar", "/home/u/Documents"};
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"/home/u/.local/share/tallymar/product_images/a.png", "product_images/a.png"},
        {"  file:///home/u/.local/share/tallymar/business_logos/l.png ", "business_logos/l.png"},
        {"/home/u/Documents/pics/b.jpg", "pics/b.jpg"},
        {"/home/u/Downloads/c.jpg", "/home/u/Downloads/c.jpg"},
        {"sync_asset:abc", "sync_asset:abc"},
        {" product_images/d.png ", "product_images/d.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeAssetPath(c.stored, roots), c.expected) << c.stored;

    TestDb t;
    t.exec(
        "INSERT INTO businesses (id, name, created_at, logo, sync_status) VALUES ('b', 'S', 0, ?, "
        "'synced')",
        {QString("/home/u/Documents/logo.png")});
    t.exec(
        "INSERT INTO businesses (id, name, created_at, logo, sync_status) VALUES ('c', 'S', 0, "
        "'sync_asset:x', 'synced')");
    // A row whose path changes also goes from synced to pending; business c, whose logo is a
    // sync_asset reference, keeps both values.
    await(migrateAssetPathsToRelative(*t.db, roots));
    EXPECT_EQ(t.text("SELECT logo || ':' || sync_status FROM businesses WHERE id = 'b'"),
              "logo.png:pending");
    EXPECT_EQ(t.text("SELECT logo || ':' || sync_status FROM businesses WHERE id = 'c'"),
              "sync_asset:x:synced")
        << "an unchanged row is not touched";
}

TEST(UserDataWipe, EmptiesTheStoresAndStartsAFreshDatabase) {
    BootstrapFixture f;
    f.addBusiness("A");
    f.preferences->setString("tallymar_language", "de");
    f.preferences->setString("tallymar_sync_device_id", "device-1");
    f.preferences->setString("tallymar_numbering_device_A", "T1");
    // This key lacks the prefix of those above and must still go, while other_app_key stays, so
    // the prefix alone does not decide what is erased.
    f.preferences->setString("sync_server_url", "https://old.example");
    f.preferences->setString("other_app_key", "stays");
    for (const QString& key : keptPreferenceKeysOnWipe()) f.preferences->setString(key, "kept");
    StaffEntity member;
    member.id = "s-1";
    member.businessId = "A";
    member.displayName = "Ada";
    await(notifierOf(f.container, authSessionProvider).login(member));
    // Makes sure the login left a session key to erase; without it, the comparison of keys at the
    // end would say nothing about sessions.
    ASSERT_TRUE(f.preferences->containsKey(AuthSessionNotifier::kSessionStaffIdKey));
    notifierOf(f.container, selectedBusinessIdProvider).set("A");
    const QString support = f.home.file("support");
    QDir().mkpath(support + "/product_images");
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(support + "/product_images/a.png").open(QIODevice::WriteOnly);
    ASSERT_EQ(f.bootstrap(), "");
    // Holding the old database keeps its object alive, so it can be asked whether it was closed,
    // and its address cannot be reused by the new one and confuse the comparison.
    auto before = f.db();

    // The wipe goes on on the main thread: wait with its events running.
    QFuture<void> wiped = wipeTallymarUserDataStores(f.container, support);
    ASSERT_TRUE(pumpUntil([&] { return wiped.isFinished(); }));
    await(wiped);
    EXPECT_TRUE(before->isClosed());
    EXPECT_NE(f.db(), before);
    EXPECT_EQ(await(f.db()->run(
                  [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM businesses"); })),
              0);
    EXPECT_FALSE(f.container.read(selectedBusinessIdProvider).has_value());
    EXPECT_FALSE(f.container.read(authSessionProvider).has_value()) << "signed out";
    QStringList expected = keptPreferenceKeysOnWipe();
    expected << "other_app_key";
    QStringList left = f.preferences->keys();
    // Both lists are sorted because the order of the keys does not matter, only which of them are
    // left.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected) << "session, device id, per-business and old server keys go";
    EXPECT_FALSE(QFile::exists(support + "/product_images/a.png"));
    EXPECT_EQ(f.bootstrap(), "") << "the bootstrap runs again on the new database";
}

// A wipe that fails at any step says so, and the shop goes on with what it left: the next
// start finds no wipe to finish, so what was entered after the failure stays.
TEST(UserDataWipe, AWipeThatFailsAtAnyStepLeavesTheNextStartNothingToErase) {
    const DeviceWipeStep steps[] = {
        DeviceWipeStep::mark,          DeviceWipeStep::database,
        DeviceWipeStep::session,       DeviceWipeStep::selectedBusiness,
        DeviceWipeStep::preferences,   DeviceWipeStep::assets,
        DeviceWipeStep::freshDatabase, DeviceWipeStep::unmark,
    };
    for (const DeviceWipeStep failing : steps) {
        const int step = int(failing);
        // A new fixture for each step, so no failure builds on the remains of the one before.
        BootstrapFixture f;
        f.addBusiness("A");
        f.preferences->setString("tallymar_sync_device_id", "device-1");
        ASSERT_EQ(f.bootstrap(), "") << step;
        // The hook throws at the chosen step alone; the steps before it do their real work, which
        // leaves a different half-done state in each round.
        setDeviceWipeStepHookForTesting([failing](DeviceWipeStep at) {
            if (at == failing) throw PlainException(QStringLiteral("No space left on device"));
        });
        QFuture<void> wiped = wipeTallymarUserDataStores(f.container, f.home.file("support"));
        const bool ended = pumpUntil([&] { return wiped.isFinished(); });
        // Cleared before the assertion on ended: a failing ASSERT_TRUE returns from the test at
        // once and would leave the hook set for later tests.
        setDeviceWipeStepHookForTesting({});
        ASSERT_TRUE(ended) << step;
        // await passes on the exception held by the future, so the failure must reach the caller
        // whichever step it struck.
        EXPECT_THROW(await(wiped), PlainException) << step;
        // Entered after the failure.
        f.addBusiness("later");

        // The next start, as it begins: the preferences read from their file again.
        auto next = std::make_shared<PreferencesStore>(f.dir.file("preferences.json"));
        EXPECT_FALSE(deviceWipeIsPending(*next)) << step;
        // Entered if the check above has failed. It then finishes the wipe as a real start would,
        // so the count below also tells whether the later business was lost.
        if (deviceWipeIsPending(*next)) {
            AppDatabase db(f.path, next);
            QFuture<void> finished = finishInterruptedDeviceWipe(db, *next, f.home.file("support"));
            ASSERT_TRUE(pumpUntil([&] { return finished.isFinished(); })) << step;
        }
        EXPECT_EQ(await(f.db()->run([](DbSession& s) {
                      return s.selectInt("SELECT COUNT(*) FROM businesses WHERE id = 'later'");
                  })),
                  1)
            << step;
    }
}

// A join killed during its import left its download in the support folder and the synced rows
// of its business, which never came; the next start removes both, and nothing else.
TEST(Bootstrap, RemovesWhatAnUnfinishedJoinLeftBehind) {
    BootstrapFixture f;
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(support);
    // Two names follow the pattern of a download and must go; notes.json lies beside them to show
    // that other files are left alone.
    for (const QString& name :
         {QStringLiteral("tallymar-business-download-a1B2c3.json"),
          QStringLiteral("tallymar-business-download-zz.json"), QStringLiteral("notes.json")}) {
        QFile file(support + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"ok\":true");
    }
    f.addBusiness("kept");
    const auto exec = [&](const QString& sql) {
        await(f.db()->run([sql](DbSession& s) { s.execute(sql); }));
    };
    // One row per case: p1 is synced and belongs to the unfinished join, p2 belongs to it but is
    // pending, p3 belongs to a business that exists, and p4 to one that is missing but not noted.
    // Only p1 should go.
    exec(
        "INSERT INTO products (id, business_id, name, price, created_at, updated_at, "
        "sync_status) VALUES ('p1', 'joining', 'Tea', 100, 0, 0, 'synced'), ('p2', 'joining', "
        "'Own', 100, 0, 0, 'pending'), ('p3', 'kept', 'Tea', 100, 0, 0, 'synced'), ('p4', "
        "'other', 'Tea', 100, 0, 0, 'synced')");
    exec(
        "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
        "created_at, device_id, device_code, device_sequence, sale_number, sync_status) VALUES "
        "('s1', 'joining', 100, 100, 'Cash', 0, 'd', 'T1', 1, 'T1-1', 'synced')");
    // The item, like the payment split after it, names no business. It can be tied to the join
    // only through its sale s1.
    exec(
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, sync_status) "
        "VALUES ('i1', 's1', 'p1', 1, 100, 100, 'synced')");
    exec(
        "INSERT INTO sale_payment_splits (id, sale_id, method_name, amount, sync_status) VALUES "
        "('m1', 's1', 'Cash', 100, 'synced')");
    // "kept" is noted as well although its business is here, so a note alone must not be enough to
    // remove rows.
    f.preferences->setStringList("tallymar_sync_unfinished_joins", {"joining", "kept"});

    ASSERT_EQ(f.bootstrap(), "");
    EXPECT_EQ(QDir(support).entryList(QDir::Files), QStringList{"notes.json"});
    const auto ids = [&](const QString& table) {
        return await(f.db()->run([table](DbSession& s) {
            QStringList out;
            // Ordered by id, so the joined text is the same on every run; a table without rows
            // gives "".
            for (const ResultRow& row : s.select("SELECT id FROM " + table + " ORDER BY id"))
                out << std::get<QString>(row.values().front());
            return out.join(',');
        }));
    };
    // A row waiting for upload stays, as do the rows of a business that is here or was
    // never noted.
    EXPECT_EQ(ids("products"), "p2,p3,p4");
    EXPECT_EQ(ids("sales"), "");
    EXPECT_EQ(ids("sale_items"), "");
    EXPECT_EQ(ids("sale_payment_splits"), "");
    // The note is cleared along with the rows, so a later start has nothing left to act on.
    EXPECT_FALSE(f.preferences->containsKey("tallymar_sync_unfinished_joins"));
    EXPECT_TRUE(f.logLines().join('\n').contains(
        "Removed 2 business download(s) left by an unfinished join"));
    // The four are p1, s1, i1 and m1: one each from products, sales, sale_items and
    // sale_payment_splits.
    EXPECT_TRUE(f.logLines().join('\n').contains(
        "Removed 4 row(s) an unfinished join wrote without its business"));
}
