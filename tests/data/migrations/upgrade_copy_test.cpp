#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <map>

#include "../database/database_test_support.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/database_file_errors.h"
#include "support/damaged_files.h"
#include "support/print_qstring.h"
#include "support/test_clock.h"

using namespace damaged_files;

namespace {

// A file of the app's first versions: three tables, a business, a product and three sales.
void writeVersion1File(const QString& path) {
    SqliteConnection::open(path)->execute(
        "BEGIN;"
        "CREATE TABLE businesses (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, "
        "created_at INTEGER NOT NULL);"
        "CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY, business_id TEXT NOT NULL, "
        "name TEXT NOT NULL, price REAL NOT NULL);"
        "CREATE TABLE sales (id TEXT NOT NULL PRIMARY KEY, business_id TEXT NOT NULL, "
        "total REAL NOT NULL);"
        "INSERT INTO businesses VALUES ('b1', 'Corner Shop', 1000);"
        "INSERT INTO products VALUES ('p1', 'b1', 'Water', 0.1);"
        "INSERT INTO sales VALUES ('s1', 'b1', 12.5), ('s2', 'b1', 3), ('s3', 'b1', 4);"
        "PRAGMA user_version = 1;"
        "COMMIT;");
}

struct UpgradeShop {
    TempDir dir;
    QString path = dir.file("tallymar.db.sqlite");
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QString copyPath = path + ".before-upgrade-1-20250101T090000Z";

    AppDatabase db{path, preferences, clock};
    void open() {
        await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
    }
};

}  // namespace

// The reset of a file before version 10 still drops its tables, as it always did, but only
// once a copy of the whole file lies beside it, checked and under its own name.
TEST(UpgradeCopy, ARealVersion1FileIsResetOnlyAfterACheckedCopyIsKept) {
    UpgradeShop shop;
    writeVersion1File(shop.path);
    shop.open();
    EXPECT_EQ(countIn(shop.path, "SELECT COUNT(*) FROM sales"), 0) << "reset";
    EXPECT_EQ(countIn(shop.path, "PRAGMA user_version"), AppDatabase::schemaVersion);
    ASSERT_EQ(filesBeside(shop.path, ".before-upgrade"),
              QStringList{QFileInfo(shop.copyPath).fileName()});
    EXPECT_EQ(countIn(shop.copyPath, "SELECT COUNT(*) FROM sales"), 3);
    EXPECT_EQ(countIn(shop.copyPath, "PRAGMA user_version"), 1);
    EXPECT_EQ(countIn(shop.copyPath, "SELECT COUNT(*) FROM products"), 1);
}

// Every upgrade step keeps its copy, not only the reset.
TEST(UpgradeCopy, AnUpgradeOfAnOlderTodayFileKeepsACopyOfItsVersion) {
    UpgradeShop shop;
    writeShop(shop.path, shop.preferences);
    writeStoredVersion(shop.path, 31);
    shop.open();
    const QStringList copies = filesBeside(shop.path, ".before-upgrade-31-");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(countIn(shop.dir.file(copies.first()), "SELECT COUNT(*) FROM sales"), 3);
    EXPECT_EQ(countIn(shop.path, "SELECT COUNT(*) FROM sales"), 3);
}

// Copies that starts stopped during their copy left unfinished, with their journals, are
// removed before the next copy is made; a finished copy, another file's unfinished copy, one in
// another folder and a name this app never gives stay.
TEST(UpgradeCopy, UnfinishedCopiesOfEarlierStartsAreRemovedBeforeANewCopyIsMade) {
    UpgradeShop shop;
    writeShop(shop.path, shop.preferences);
    writeStoredVersion(shop.path, 31);
    const QByteArray shopBytes = bytesOf(shop.path);
    const auto place = [&](const QString& name) {
        const QString path = shop.dir.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(shopBytes) != shopBytes.size())
            throw std::runtime_error("could not write the fixture");
        return path;
    };
    const QStringList stale = {
        "tallymar.db.sqlite.before-upgrade-31-20241231T080000Z.partial",
        "tallymar.db.sqlite.before-upgrade-31-20241231T080000Z.partial-journal",
        "tallymar.db.sqlite.before-upgrade-29-20241230T070000Z-2.partial",
        "tallymar.db.sqlite.before-upgrade-29-20241230T070000Z-2.partial-journal",
    };
    const QStringList kept = {
        "tallymar.db.sqlite.before-upgrade-31-20241231T080000Z",
        "other.db.sqlite.before-upgrade-31-20241231T080000Z.partial",
        "tallymar.db.sqlite.before-upgrade-notes.partial",
        "older/tallymar.db.sqlite.before-upgrade-31-20241231T080000Z.partial",
    };
    for (const QString& name : stale + kept) place(name);

    shop.open();
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(shop.dir.file(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(shop.dir.file(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(shop.path + ".before-upgrade-31-20250101T090000Z"));
    EXPECT_EQ(countIn(shop.path, "PRAGMA user_version"), AppDatabase::schemaVersion);
}

// When the copy cannot be made, the upgrade does not run: a full disk, for real: a small file
// system of its own, filled to the last byte. Needs the right to mount one (the CI machine has it);
// skipped elsewhere.
TEST(UpgradeCopy, OnAFullDiskTheUpgradeDoesNotRunAndSaysTheDiskIsFull) {
    TempDir mount;
    const QString folder = mount.file("full");
    QDir().mkpath(folder);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", folder}) != 0) {
        GTEST_SKIP() << "no right to mount a file system here";
    }
    struct Unmount {
        QString folder;
        ~Unmount() { QProcess::execute("umount", {folder}); }
    } unmount{folder};
    const QString path = folder + "/tallymar.db.sqlite";
    writeVersion1File(path);
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    const QByteArray original = bytesOf(path);

    auto preferences = std::make_shared<PreferencesStore>(mount.file("preferences.json"));
    AppDatabase db(path, preferences, std::make_shared<TestClock>());
    try {
        await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        ADD_FAILURE() << "the upgrade ran without its copy";
    } catch (const DatabaseCopyFailedError& e) {
        EXPECT_TRUE(e.diskFull()) << e.displayText().toStdString();
    }
    EXPECT_FALSE(db.isDamaged());
    EXPECT_EQ(bytesOf(path), original);
    EXPECT_EQ(countIn(path, "SELECT COUNT(*) FROM sales"), 3);
    EXPECT_TRUE(filesBeside(path, ".before-upgrade").isEmpty()) << "no partial copy is left";

    // Room made, the next try (the start's Retry) keeps the copy and upgrades.
    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
    db.close();
    const QStringList copies = filesBeside(path, ".before-upgrade-1-");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(countIn(folder + "/" + copies.first(), "SELECT COUNT(*) FROM sales"), 3);
    EXPECT_EQ(countIn(path, "SELECT COUNT(*) FROM sales"), 0);
}

namespace {

// The app's log in a folder of the test's own, read back line by line.
struct LogInFolder {
    TempDir dir;
    LogInFolder() {
        CrashLogger::resetForTesting();
        CrashLoggerEnvironment env = CrashLoggerEnvironment::system();
        const QString folder = dir.path();
        env.variable = [folder](const QString& name) {
            return name == "TALLYMAR_LOG_DIR" ? folder : QString();
        };
        CrashLogger::initialize(env);
    }
    ~LogInFolder() { CrashLogger::resetForTesting(); }
    QString text() const {
        QFile file(CrashLogger::logFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

}  // namespace

// Below version 10 no layout is known: a file that has the businesses of the app's first
// versions is copied whole and reset, as always, and the database then names the copy, so the
// person can be told where it is. A file that the upgrade carries over names none.
TEST(UpgradeCopy, AFileBelowVersion10IsCopiedWholeBeforeItsResetAndTheCopyIsNamed) {
    for (const QString& tables :
         {damaged_files::anotherProgramsBusinesses(), damaged_files::aLoneBusinessesTable()}) {
        SCOPED_TRACE(tables.left(40).toStdString());
        UpgradeShop shop;
        SqliteConnection::open(shop.path)->execute(tables + "PRAGMA user_version = 5;");
        // Every table's rows, as the file held them.
        const auto rowsOf = [](const QString& path) {
            std::map<QString, int64_t> rows;
            for (const auto& t : SqliteConnection::open(path)->query(
                     "SELECT name FROM sqlite_master WHERE type = 'table'")) {
                const QString table = std::get<QString>(t.at(0));
                rows[table] = countIn(path, "SELECT COUNT(*) FROM " + table);
            }
            return rows;
        };
        const auto before = rowsOf(shop.path);
        shop.open();
        const QString copy = shop.path + ".before-upgrade-5-20250101T090000Z";
        ASSERT_EQ(shop.db.resetFileCopy(), std::optional<QString>(copy));
        EXPECT_TRUE(rowsOf(copy) == before) << "every row of the file";
        EXPECT_GE(before.at("businesses"), 1);
        EXPECT_EQ(countIn(shop.path, "SELECT COUNT(*) FROM businesses"), 0) << "reset";
        EXPECT_EQ(countIn(shop.path, "PRAGMA user_version"), AppDatabase::schemaVersion);
        EXPECT_FALSE(shop.db.isDamaged());
    }
    UpgradeShop later;
    writeShop(later.path, later.preferences);
    writeStoredVersion(later.path, 31);
    later.open();
    EXPECT_FALSE(later.db.resetFileCopy().has_value());
}

// The views and triggers of the file's own are set aside for the upgrade and put back after;
// one that no longer applies to the new tables (the reset's) is left out, with a line in the
// log that says which, and the copy still holds it.
TEST(UpgradeCopy, AViewOfTheFilesOwnThatNoLongerAppliesIsLeftOutWithALineInTheLog) {
    LogInFolder log;
    UpgradeShop shop;
    writeVersion1File(shop.path);
    SqliteConnection::open(shop.path)->execute(
        "CREATE TABLE my_log (business TEXT);"
        "CREATE VIEW my_totals AS SELECT id, total FROM sales;"
        "CREATE VIEW my_shops AS SELECT id, name FROM businesses;"
        "CREATE TRIGGER my_new_shop AFTER INSERT ON businesses BEGIN "
        "INSERT INTO my_log VALUES (NEW.name); END;");
    shop.open();
    const auto objects = [](const QString& path) {
        QStringList names;
        for (const auto& row : SqliteConnection::open(path)->query(
                 "SELECT name FROM sqlite_master WHERE name LIKE 'my_%' ORDER BY name"))
            names << std::get<QString>(row.at(0));
        return names;
    };
    EXPECT_EQ(objects(shop.path), (QStringList{"my_log", "my_new_shop", "my_shops"}));
    EXPECT_EQ(objects(shop.copyPath),
              (QStringList{"my_log", "my_new_shop", "my_shops", "my_totals"}));
    EXPECT_TRUE(
        log.text().contains("The upgrade left out the view my_totals of the file's own, "
                            "which no longer applies: "))
        << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("no such column: total")) << log.text().toStdString();
    EXPECT_TRUE(
        log.text().contains("set aside 3 views and triggers of the file's own and put 2 "
                            "of them back"))
        << log.text().toStdString();
    // The trigger that was put back works on the new tables.
    await(shop.db.run([](DbSession& s) {
        s.execute("INSERT INTO businesses (id, name, created_at) VALUES ('b9', 'Kiosk', 1)");
    }));
    EXPECT_EQ(countIn(shop.path, "SELECT COUNT(*) FROM my_log WHERE business = 'Kiosk'"), 1);
}
