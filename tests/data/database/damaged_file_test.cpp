#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/database/daos/sale_dao.h"
#include "core/database/file_integrity_check.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"
#include "database_test_support.h"
#include "support/damaged_files.h"
#include "support/test_clock.h"

using namespace damaged_files;

namespace {

// A shop's file and the app's database on it, with a clock that names the kept files.
struct DamagedShop {
    TempDir dir;
    QString path = dir.file("tallymar.db.sqlite");
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(dir.file("preferences.json"));
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<AppDatabase> db;

    AppDatabase& open() {
        db = std::make_unique<AppDatabase>(path, preferences, clock);
        return *db;
    }
    // The findings the database hands to the main thread.
    std::shared_ptr<QStringList> heard = std::make_shared<QStringList>();
    StreamSubscription listenForDamage() {
        auto heard = this->heard;
        return db->damageFound().listen([heard](const QString& f) { heard->append(f); });
    }
};

int64_t salesIn(AppDatabase& db) {
    return await(db.run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM sales"); }));
}

void writeSale(AppDatabase& db, const QString& id) {
    await(db.transaction([id](DbSession& s) {
        s.execute(
            "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
            "created_at, device_id, device_code, device_sequence, sale_number, paid_amount, "
            "balance_amount, payment_status) VALUES (?, 'b1', 100, 100, 'Cash', 5000, ?, "
            "'K7Q2', 1, ?, 100, 0, 'paid')",
            {id, id, QStringLiteral("TM-K7Q2-") + id});
    }));
}

}  // namespace

// A version that no real file carries is a damaged header: the tables stay as they are, no
// upgrade, reset or copy runs, and nothing at all is written into the file.
TEST(DamagedFile, AVersionNoRealFileCarriesIsNeitherResetNorUpgradedNorWritten) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"sign bit flipped (reads negative)", [](const QString& p) { flipBit(p, 60, 7); }},
        {"a high bit flipped (reads 288)", [](const QString& p) { flipBit(p, 62, 0); }},
        {"its one set bit flipped (reads 0, a new file)",
         [](const QString& p) { flipBit(p, 63, 5); }},
        {"reads 1 over today's tables", [](const QString& p) { writeStoredVersion(p, 1); }},
    };
    for (const Case& c : cases) {
        DamagedShop shop;
        writeShop(shop.path, shop.preferences);
        c.damage(shop.path);
        const QByteArray before = bytesOf(shop.path);
        AppDatabase& db = shop.open();
        StreamSubscription heard = shop.listenForDamage();
        EXPECT_THROW(salesIn(db), DatabaseDamagedError) << c.name;
        EXPECT_TRUE(db.isDamaged()) << c.name;
        EXPECT_THROW(writeSale(db, "new"), DatabaseDamagedError) << c.name;
        EXPECT_TRUE(pumpUntil([&] { return !shop.heard->isEmpty(); })) << c.name;
        EXPECT_TRUE(shop.heard->first().contains("schema version reads")) << c.name;
        shop.db.reset();
        EXPECT_EQ(bytesOf(shop.path), before) << c.name << ": not a byte written";
        EXPECT_TRUE(filesBeside(shop.path, ".before-upgrade").isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(shop.path + "-journal")) << c.name;
    }
}

// Another program's file in the shop's place, of a version this app could have written or not,
// with none of the app's tables or sharing some of their names (a shop program's `products`
// and `customers`): without the app's signature it is neither copied, upgraded, stamped nor
// given the app's tables, and it can be set aside for a new database like a damaged one.
TEST(DamagedFile, AnotherProgramsFileIsNotWrittenAndCanBeSetAside) {
    const QString notes = anotherProgramsNotes();
    const QString shopProgram = aShopProgramsTables();
    for (const QString& tables : {notes, shopProgram}) {
        for (const int version : {0, 5, 30, 32, 33}) {
            const std::string label =
                QStringLiteral("%1 at %2").arg(tables.left(20)).arg(version).toStdString();
            DamagedShop shop;
            SqliteConnection::open(shop.path)->execute(
                tables + QStringLiteral("PRAGMA user_version = %1;").arg(version));
            const QByteArray before = bytesOf(shop.path);
            AppDatabase& db = shop.open();
            EXPECT_THROW(salesIn(db), DatabaseDamagedError) << label;
            EXPECT_TRUE(db.isDamaged()) << label;
            EXPECT_THROW(writeSale(db, "new"), DatabaseDamagedError) << label;
            EXPECT_TRUE(bytesOf(shop.path) == before) << label << ": not a byte written";
            const QString aside = await(db.setDamagedFileAside());
            EXPECT_TRUE(bytesOf(aside) == before) << label;
            EXPECT_TRUE(filesBeside(shop.path, ".before-upgrade").isEmpty()) << label;
            AppDatabase fresh(shop.path, shop.preferences, shop.clock);
            EXPECT_EQ(salesIn(fresh), 0) << label;
        }
    }
}

// From version 10 on, where the layout of each version is known, a `businesses` table with the
// first columns of this app's is not enough: another program's file that has one (beside its
// `products` and `contacts`, or alone) is refused as not this app's, neither copied, upgraded,
// emptied nor stamped, and is told apart from a damaged file.
TEST(DamagedFile, AnotherProgramsBusinessesTableIsNotTakenForTheShopsFromVersion10On) {
    for (const QString& tables : {anotherProgramsBusinesses(), aLoneBusinessesTable()}) {
        for (const int version : {10, 12, 13}) {
            const std::string label =
                QStringLiteral("%1 at %2").arg(tables.left(40)).arg(version).toStdString();
            DamagedShop shop;
            SqliteConnection::open(shop.path)->execute(
                tables + QStringLiteral("PRAGMA user_version = %1;").arg(version));
            const QByteArray before = bytesOf(shop.path);
            AppDatabase& db = shop.open();
            try {
                salesIn(db);
                ADD_FAILURE() << label << ": opened as the shop's";
            } catch (const DatabaseDamagedError& e) {
                EXPECT_TRUE(e.anotherProgramsFile()) << label;
                EXPECT_TRUE(e.displayText().startsWith(
                    "Bad state: The file is not this app's database: it lacks the "))
                    << label << ": " << e.displayText().toStdString();
            }
            EXPECT_TRUE(db.isAnotherProgramsFile()) << label;
            EXPECT_FALSE(db.failedUpgrade().has_value()) << label;
            EXPECT_THROW(writeSale(db, "new"), DatabaseDamagedError) << label;
            shop.db.reset();
            EXPECT_TRUE(bytesOf(shop.path) == before) << label << ": not a byte written";
            EXPECT_TRUE(filesBeside(shop.path, ".before-upgrade").isEmpty()) << label;
            EXPECT_FALSE(QFile::exists(shop.path + "-journal")) << label;
        }
    }
}

// Damage to one table's b-tree is found before a sale is written: in the sales tree by the
// sale's own statements, in a tree the sale never reads by the check that opening starts,
// which holds every commit back until it has passed.
TEST(DamagedFile, ADamagedTreeIsFoundBeforeASaleIsWrittenIntoTheFile) {
    for (const char* table : {"sales", "expenses"}) {
        DamagedShop shop;
        writeShop(shop.path, shop.preferences, 300);
        damageTableTree(shop.path, table);
        const QByteArray before = bytesOf(shop.path);
        AppDatabase& db = shop.open();
        StreamSubscription heard = shop.listenForDamage();
        // The first screen's reads do not wait for the check.
        EXPECT_EQ(await(db.run(
                      [](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM businesses"); })),
                  1)
            << table;
        try {
            writeSale(db, "new");
            ADD_FAILURE() << table << ": the sale was reported stored";
        } catch (const DatabaseDamagedError&) {
        } catch (const SqliteException& e) {
            EXPECT_EQ(e.primaryCode(), 11) << table << ": " << e.displayText().toStdString();
        }
        EXPECT_FALSE(db.waitForFileCheck()) << table;
        EXPECT_TRUE(db.isDamaged()) << table;
        EXPECT_THROW(writeSale(db, "again"), DatabaseDamagedError) << table;
        EXPECT_TRUE(pumpUntil([&] { return !shop.heard->isEmpty(); })) << table;
        shop.db.reset();
        EXPECT_EQ(bytesOf(shop.path), before) << table << ": nothing written";
    }
}

// The moment between the check's end and its read lock's release: a sale that reaches its
// commit then meets no lock to wait behind, so the file must already be marked. The check is
// held in that moment while the sale is written.
TEST(DamagedFile, ASaleInTheMomentTheCheckLetsGoOfItsLockIsRefused) {
    DamagedShop shop;
    writeShop(shop.path, shop.preferences, 300);
    damageTableTree(shop.path, "expenses");
    const QByteArray before = bytesOf(shop.path);
    std::promise<void> released;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    BackgroundFileCheck::setAfterLockReleasedHookForTesting([&released, proceeding] {
        released.set_value();
        proceeding.wait();
    });
    struct Unhook {
        ~Unhook() { BackgroundFileCheck::setAfterLockReleasedHookForTesting({}); }
    } unhook;
    AppDatabase& db = shop.open();
    EXPECT_EQ(
        await(db.run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM businesses"); })),
        1);
    ASSERT_EQ(released.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    QString outcome = QStringLiteral("stored");
    try {
        writeSale(db, "new");
    } catch (const DatabaseDamagedError&) {
        outcome = QStringLiteral("refused");
    } catch (const SqliteException& e) {
        outcome = e.displayText();
    }
    proceed.set_value();
    EXPECT_EQ(outcome, "refused");
    EXPECT_FALSE(db.waitForFileCheck());
    EXPECT_TRUE(db.isDamaged());
    shop.db.reset();
    EXPECT_TRUE(bytesOf(shop.path) == before) << "nothing written";
}

// A sound file passes its check and takes writes as before, the first of them held only
// until the check has passed.
TEST(DamagedFile, ASoundFilePassesItsCheckAndItsWritesGoThrough) {
    DamagedShop shop;
    writeShop(shop.path, shop.preferences, 300);
    AppDatabase& db = shop.open();
    writeSale(db, "new");
    EXPECT_TRUE(db.waitForFileCheck());
    EXPECT_FALSE(db.isDamaged());
    EXPECT_EQ(salesIn(db), 301);
}

// SQLITE_CORRUPT met on any statement later in the session is the same: from then on nothing
// is written, also by the job that met it when it catches the failure and carries on.
TEST(DamagedFile, CorruptionMetMidSessionStopsEveryWriteFromThenOn) {
    DamagedShop shop;
    writeShop(shop.path, shop.preferences, 300);
    AppDatabase& db = shop.open();
    ASSERT_TRUE(db.waitForFileCheck());
    writeSale(db, "before");
    StreamSubscription heard = shop.listenForDamage();

    damageTableTree(shop.path, "sales");
    bumpChangeCounter(shop.path);
    const QByteArray damaged = bytesOf(shop.path);
    const QString written = await(db.run([](DbSession& s) {
        try {
            s.selectInt("SELECT SUM(final_amount) FROM sales");
        } catch (const SqliteException&) {
            // A caller that goes on regardless.
        }
        try {
            s.execute(
                "INSERT INTO expenses (id, business_id, category, amount, expense_date, "
                "created_at, updated_at) VALUES ('e1', 'b1', 'Rent', 100, 1, 1, 1)");
            return QStringLiteral("written");
        } catch (const DatabaseDamagedError&) {
            return QStringLiteral("refused");
        }
    }));
    EXPECT_EQ(written, "refused");
    EXPECT_TRUE(db.isDamaged());
    EXPECT_THROW(writeSale(db, "after"), DatabaseDamagedError);
    EXPECT_TRUE(pumpUntil([&] { return !shop.heard->isEmpty(); }));
    shop.db.reset();
    EXPECT_EQ(bytesOf(shop.path), damaged);
}

// Damage that appears under the running app, in the cells of a tree the sale writes to: SQLite
// would build on it without a word, so every page's cells are checked as they are read, and
// the sale is refused and the file marked, as for any damage SQLite reports.
TEST(DamagedFile, DamageAppearingWhileTheAppRunsRefusesTheNextSale) {
    DamagedShop shop;
    writeShop(shop.path, shop.preferences, 300);
    AppDatabase& db = shop.open();
    ASSERT_TRUE(db.waitForFileCheck());
    await(db.run([](DbSession& s) {
        s.execute(
            "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
            "VALUES ('p1', 'b1', 'Tea', 250, 1, 1)");
    }));
    const auto sell = [&db] {
        return await(db.saleDao().completeSale({.businessId = QStringLiteral("b1"),
                                                .lines = {{QStringLiteral("p1"), 1, 2.5}},
                                                .payments = {{QStringLiteral("Cash"), 2.5}},
                                                .itemStatus = KitchenItemStatus::completed}));
    };
    ASSERT_FALSE(sell().isEmpty());
    StreamSubscription heard = shop.listenForDamage();

    damageCellsOfTableRoot(shop.path, "sales");
    bumpChangeCounter(shop.path);
    const QByteArray damaged = bytesOf(shop.path);
    QString outcome = QStringLiteral("stored");
    try {
        sell();
    } catch (const DatabaseDamagedError&) {
        outcome = QStringLiteral("refused");
    } catch (const SqliteException& e) {
        outcome = e.primaryCode() == 11 ? QStringLiteral("refused") : e.displayText();
    }
    EXPECT_EQ(outcome, "refused");
    EXPECT_TRUE(db.isDamaged());
    EXPECT_THROW(sell(), DatabaseDamagedError);
    EXPECT_TRUE(pumpUntil([&] { return !shop.heard->isEmpty(); }));
    shop.db.reset();
    EXPECT_TRUE(bytesOf(shop.path) == damaged) << "nothing written";
    EXPECT_FALSE(checkDatabaseFile(shop.path).passed);
}

// The way on: the damaged file goes aside whole, with its journal, and a new file starts.
TEST(DamagedFile, TheDamagedFileIsSetAsideWholeAndANewDatabaseStarts) {
    DamagedShop shop;
    writeShop(shop.path, shop.preferences, 300);
    damageTableTree(shop.path, "sales");
    const QByteArray damaged = bytesOf(shop.path);
    AppDatabase& db = shop.open();
    await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
    EXPECT_FALSE(db.waitForFileCheck());
    ASSERT_TRUE(db.isDamaged());
    const QString aside = await(db.setDamagedFileAside());
    EXPECT_EQ(aside, shop.path + ".damaged-20250101T090000Z");
    EXPECT_EQ(bytesOf(aside), damaged);
    EXPECT_FALSE(QFile::exists(shop.path));
    EXPECT_TRUE(db.isClosed());

    AppDatabase fresh(shop.path, shop.preferences, shop.clock);
    EXPECT_EQ(salesIn(fresh), 0);
    EXPECT_FALSE(fresh.isDamaged());
}
