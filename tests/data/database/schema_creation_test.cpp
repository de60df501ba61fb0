/*
 * Tests how a database file gets its schema, what is left when that fails, and what closing does.
 * The constructor leaves the disk alone, so a test queues a job with run or transaction to make
 * the instance open and create the file, then awaits the future. Expected tables and triggers are
 * built from the app's own table list and statement builders and compared with sqlite_master.
 * Failure tests first put a view or a plain file in the way. A separate SqliteConnection on the
 * same path prepares files and reads their version without going through AppDatabase.
 */
#include "core/database/schema_creation.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/database/schema/app_schema.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sync_changed_columns.h"
#include "core/errors/app_exception.h"
#include "database_test_support.h"

namespace {
// Rows of sqlite_master in rowid order come in the order of creation, so comparing this list with
// an expected one checks the order as well as the names.
QStringList names(DbSession& s, const QString& type) {
    QStringList out;
    for (const ResultRow& row :
         s.select("SELECT name FROM sqlite_master WHERE type = ? ORDER BY rowid", {type})) {
        out << std::get<QString>(*row.find("name"));
    }
    return out;
}
}  // namespace

TEST(SchemaCreation, TriggerAndTombstoneStatementsAreExact) {
    // The WHEN clause lets the trigger act on a write that leaves sync_status as it was. A write
    // that changes the status is a sync mark and passes untouched, and a row already pending needs
    // no second update.
    EXPECT_EQ(syncPendingTriggerStatement("products"),
              "CREATE TRIGGER IF NOT EXISTS trg_products_sync_pending_on_update\n"
              "AFTER UPDATE ON products\n"
              "FOR EACH ROW\n"
              "WHEN NEW.sync_status = OLD.sync_status AND NEW.sync_status != 'pending'\n"
              "BEGIN\n"
              "  UPDATE products\n"
              "  SET sync_status = 'pending'\n"
              "  WHERE id = NEW.id;\n"
              "END;\n");
    EXPECT_EQ(syncTombstonesTableStatement(),
              "CREATE TABLE IF NOT EXISTS sync_tombstones (\n"
              "  id TEXT PRIMARY KEY,\n"
              "  business_id TEXT NOT NULL,\n"
              "  target_table TEXT NOT NULL,\n"
              "  target_row_id TEXT NOT NULL,\n"
              "  deleted_at INTEGER NOT NULL,\n"
              "  sync_status TEXT NOT NULL DEFAULT 'pending'\n"
              ")\n");
}

TEST(SchemaCreation, FirstStatementCreatesTheWholeSchemaAtVersion34) {
    DatabaseFixture f;
    EXPECT_FALSE(QFile::exists(f.path)) << "constructing must not touch the file";

    // The job fills this struct and returns it by value, so the expectations below work on plain
    // copies after the session is done with.
    struct Found {
        QStringList tables, triggers, triggerSql;
        int64_t version, foreignKeys, rows;
        QString journalMode;
    };
    const Found found = await(f.db->run([](DbSession& s) {
        Found r;
        r.tables = names(s, "table");
        r.triggers = names(s, "trigger");
        // Same filter and order as names(s, "trigger"), so entry i here is the SQL of trigger i
        // there.
        for (const ResultRow& row :
             s.select("SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid")) {
            r.triggerSql << std::get<QString>(*row.find("sql"));
        }
        r.version = s.selectInt("PRAGMA user_version");
        r.foreignKeys = s.selectInt("PRAGMA foreign_keys");
        r.journalMode = std::get<QString>(s.selectValue("PRAGMA journal_mode"));
        r.rows = 0;
        // One sum covers the whole schema: counts cannot be negative, so a total of 0 means that
        // each table is empty.
        for (const QString& t : r.tables) r.rows += s.selectInt("SELECT COUNT(*) FROM " + t);
        return r;
    }));
    EXPECT_TRUE(QFile::exists(f.path));

    QStringList expectedTables;
    for (const TableInfo* t : allTables()) expectedTables << t->sqlName();
    // The count is pinned before the bookkeeping tables are appended, so a table added to the
    // app's list stops the test here and not in a long list comparison.
    ASSERT_EQ(expectedTables.size(), 14);
    expectedTables << "sync_tombstones"
                   << "sync_parked_changes"
                   << "sync_changed_columns"
                   << "product_import_journal"
                   << "set_aside_payments";
    // One sync_known_ table for each table with a pending trigger, created between the fixed
    // bookkeeping tables and the last two. The total is 14 + 5 + 13 + 2 = 34 tables, a number that
    // has nothing to do with schema version 34.
    for (const QString& t : syncPendingTriggerTables()) expectedTables << "sync_known_" + t;
    expectedTables << "sync_replaced_values"
                   << "sync_unanswered_pushes";
    EXPECT_EQ(found.tables, expectedTables);

    QStringList expectedTriggers;
    for (const QString& t : syncPendingTriggerTables()) {
        expectedTriggers << "trg_" + t + "_sync_pending_on_update";
    }
    EXPECT_EQ(expectedTriggers.size(), 13);
    EXPECT_FALSE(syncPendingTriggerTables().contains("sync_states"));
    QStringList expectedSql;
    // Two loops, because the order of creation counts: the pending triggers of all 13 tables come
    // first, then the changed-columns triggers of the same 13.
    for (const QString& t : syncPendingTriggerTables()) {
        expectedSql << syncPendingTriggerStatement(t);
    }
    for (const QString& t : syncPendingTriggerTables()) {
        expectedTriggers << "trg_" + t + "_sync_changed_columns";
        expectedSql << sync_changed_columns::triggerStatement(t);
    }
    EXPECT_EQ(found.triggers, expectedTriggers);
    // SQLite keeps the statement without IF NOT EXISTS and the closing semicolon.
    ASSERT_EQ(found.triggerSql.size(), expectedSql.size());
    for (int i = 0; i < found.triggerSql.size(); ++i) {
        // Works on a copy of the expected statement. chop(2) takes off the last two characters, so
        // a text ending in "END;" and a line break ends in "END"; both trigger builders must keep
        // that ending for the comparison to hold.
        QString stored = expectedSql[i];
        stored.replace(" IF NOT EXISTS", "").chop(2);
        EXPECT_EQ(found.triggerSql[i], stored);
    }
    EXPECT_EQ(found.version, 34);
    // SQLite does not enforce foreign keys on this connection, so rows may be inserted whose
    // business or product does not exist.
    EXPECT_EQ(found.foreignKeys, 0);
    // "delete" is SQLite's rollback journal, not write-ahead logging.
    EXPECT_EQ(found.journalMode, "delete");
    EXPECT_EQ(found.rows, 0);
}

TEST(SchemaCreation, TriggerMarksEditedRowsPendingButLeavesSyncMarksAlone) {
    struct Case {
        const char* name;
        const char* initialStatus;
        // The SET part alone; the test adds UPDATE and WHERE around it.
        const char* update;
        const char* expected;
    };
    // The fourth case ends as pending because the trigger compares values: writing 'synced' over
    // 'synced' looks the same as an edit that left the status alone. In the third and fifth cases
    // old and new status differ, so the written mark stays.
    const Case cases[] = {
        {"edit of a synced row", "synced", "name = 'Tea'", "pending"},
        {"edit of a failed row", "failed", "name = 'Tea'", "pending"},
        {"marking a pending row synced", "pending", "sync_status = 'synced'", "synced"},
        {"marking a synced row synced again", "synced", "sync_status = 'synced'", "pending"},
        {"marking a synced row failed", "synced", "sync_status = 'failed'", "failed"},
    };
    DatabaseFixture f;
    for (const Case& c : cases) {
        const QString status = await(f.db->run([&](DbSession& s) {
            // The cases share one file, so the row of the case before has to go first or the
            // insert would fail on the duplicate key c1.
            s.execute("DELETE FROM categories");
            s.execute(
                "INSERT INTO categories (id, business_id, name, created_at, sync_status) "
                "VALUES ('c1', 'b1', 'Drinks', 0, ?)",
                {QString(c.initialStatus)});
            s.execute(QString("UPDATE categories SET ") + c.update + " WHERE id = 'c1'");
            return std::get<QString>(s.selectValue("SELECT sync_status FROM categories"));
        }));
        EXPECT_EQ(status, c.expected) << c.name;
    }
    // The insert names no sync_status, so the value read back is the column's default.
    const QString tombstoneStatus = await(f.db->run([](DbSession& s) {
        s.execute(
            "INSERT INTO sync_tombstones (id, business_id, target_table, target_row_id, "
            "deleted_at) VALUES ('t1', 'b1', 'categories', 'c1', 1714572189000)");
        return std::get<QString>(s.selectValue("SELECT sync_status FROM sync_tombstones"));
    }));
    EXPECT_EQ(tombstoneStatus, "pending");
}

// A file of a later release: the app's tables and one that release added.
TEST(SchemaCreation, NewerFileOpensUnchangedAndIsStampedWithVersion34) {
    DatabaseFixture f;
    {
        // A first instance makes a real schema and is closed before the version is raised. f.db
        // has run no job yet, so its first open comes after that and meets the newer file.
        AppDatabase today(f.path, f.preferences);
        await(today.run([](DbSession& s) { s.execute("CREATE TABLE future_things (x INTEGER)"); }));
        today.close();
    }
    SqliteConnection::open(f.path)->setUserVersion(AppDatabase::schemaVersion + 1);
    auto before = SqliteConnection::open(f.path);
    DbSession raw(*before);
    // Indexes are listed too, so an index added or dropped by opening the file would show up in
    // the comparison.
    const QStringList written = names(raw, "table") + names(raw, "index") + names(raw, "trigger");
    before.reset();
    const QStringList tables = await(f.db->run(
        [](DbSession& s) { return names(s, "table") + names(s, "index") + names(s, "trigger"); }));
    EXPECT_EQ(tables, written);
    EXPECT_TRUE(tables.contains("future_things"));
    // The number goes down from 35 to 34 while the future table stays in the file.
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
}

TEST(SchemaCreation, FailedCreationIsRememberedUntilANewInstance) {
    DatabaseFixture f;
    {
        // A view in the way of a table: its CREATE TABLE IF NOT EXISTS passes, but an
        // AFTER trigger cannot be made on a view, so creation stops at the triggers.
        auto raw = SqliteConnection::open(f.path);
        raw->execute("CREATE VIEW payment_methods AS SELECT 1 AS id");
    }
    // Returns the display text of the error the job failed with, or an empty text when the job
    // ran.
    auto firstError = [&](AppDatabase& db) -> QString {
        try {
            await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); }));
        } catch (const std::exception& e) {
            return errorDisplayText(e);
        }
        return {};
    };
    const QString first = firstError(*f.db);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("view")) << first.toStdString();
    EXPECT_EQ(firstError(*f.db), first) << "later statements fail with the same error";
    // The version is still 0, so the file does not pass for one with a finished schema.
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), 0);

    // Mend the file behind the failed instance's back: it stays failed, a new one works.
    SqliteConnection::open(f.path)->execute("DROP VIEW payment_methods");
    EXPECT_EQ(firstError(*f.db), first);
    AppDatabase fresh(f.path, f.preferences);
    EXPECT_EQ(firstError(fresh), "");
    // Two triggers on each of 13 tables make 26, so the second attempt created the full set.
    EXPECT_EQ(await(fresh.run([](DbSession& s) {
                  return s.selectInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'");
              })),
              26);
}

// The first start may die half-way through creating the schema: the file must then be one
// that the next start simply creates again.
TEST(SchemaCreation, AFailedCreationLeavesAnEmptyFileThatTheNextStartCreates) {
    DatabaseFixture f;
    {
        // A view holds the name of the last table: creation fails there. No table stands in
        // the file (a new file with tables is another program's).
        auto raw = SqliteConnection::open(f.path);
        raw->execute("CREATE VIEW expenses AS SELECT 1 AS id");
    }
    EXPECT_ANY_THROW(await(f.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); })));
    auto raw = SqliteConnection::open(f.path);
    EXPECT_EQ(raw->userVersion(), 0);
    DbSession s(*raw);
    // Leaves out the blocking view and SQLite's own objects; what remains to be counted could only
    // come from the failed creation.
    EXPECT_EQ(s.selectInt("SELECT COUNT(*) FROM sqlite_master WHERE name != 'expenses' AND "
                          "name NOT LIKE 'sqlite_%'"),
              0)
        << "nothing of the failed creation stays";

    s.execute("DROP VIEW expenses");
    AppDatabase next(f.path, f.preferences);
    // 14 declared tables, 5 fixed bookkeeping tables, 13 sync_known_ tables and 2 for the push
    // memory.
    EXPECT_EQ(await(next.run([](DbSession& s) {
                  return s.selectInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
              })),
              34)
        << "14 declared tables, sync_tombstones, the order bookkeeping, the import journal, "
           "the payments set aside and the push memory";
    EXPECT_EQ(SqliteConnection::open(f.path)->userVersion(), AppDatabase::schemaVersion);
}

TEST(SchemaCreation, AFailureToOpenTheFileIsNotRemembered) {
    TempDir dir;
    // The database's folder is blocked by a plain file of that name.
    QFile blocker(dir.file("docs"));
    // Opening for writing is what creates the empty file; nothing needs to be put in it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDatabase db(dir.file("docs/tallymar.db.sqlite"),
                   std::make_shared<PreferencesStore>(dir.file("p.json")));
    EXPECT_ANY_THROW(await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); })));
    ASSERT_TRUE(QFile::remove(dir.file("docs")));
    // The same instance succeeds once the path is free, unlike after a failed creation, where the
    // error sticks to the instance. Nothing in the test makes the docs folder, so opening the
    // database does.
    EXPECT_EQ(await(db.run([](DbSession& s) { return s.selectInt("SELECT 1"); })), 1);
}

TEST(SchemaCreation, ClosedInstanceFailsEveryLaterStatement) {
    DatabaseFixture f;
    // The future is kept and not awaited until after close, so the job may still be queued when
    // the database closes.
    auto before = f.db->run([](DbSession& s) { return s.selectInt("SELECT 7"); });
    f.db->close();
    EXPECT_EQ(await(before), 7) << "work issued before close still runs";
    // Call and await stand inside one expectation, so the test holds whether the error is thrown
    // at once or arrives through the future.
    EXPECT_THROW(await(f.db->run([](DbSession& s) { return s.selectInt("SELECT 1"); })),
                 StateError);
    EXPECT_THROW(await(f.db->transaction([](DbSession&) {})), StateError);
}
