/*
 * Exercises the SQLite wrapper against a real engine: values bound and read back, errors turned
 * into SqliteException, C++ callbacks used as SQL functions, and the user version and transaction
 * flags. Each test opens its own connection, so no state passes between them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/sqlite_exception.h"
#include "support/temp_dir.h"

TEST(SqliteBinding, RoundTripsEveryValueKindThroughARealFile) {
    TempDir dir;
    auto db = SqliteConnection::open(dir.file("t.sqlite"));
    db->execute("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)");
    // The values are picked to expose lossy binding: 1 << 40 does not fit in 32 bits, the text has
    // multi-byte UTF-8 characters, and the blob is a zero byte followed by 'x', which a
    // zero-terminated copy would cut to nothing.
    db->run("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
            {int64_t(1) << 40, 2.5, QString::fromUtf8("café ✓"), QByteArray("\0x", 2),
             std::monostate{}});
    auto rows = db->query("SELECT i, r, s, b, n FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(rows[0][0]), int64_t(1) << 40);
    EXPECT_EQ(std::get<double>(rows[0][1]), 2.5);
    EXPECT_EQ(std::get<QString>(rows[0][2]), QString::fromUtf8("café ✓"));
    EXPECT_EQ(std::get<QByteArray>(rows[0][3]), QByteArray("\0x", 2));
    EXPECT_TRUE(isNull(rows[0][4]));
}

TEST(SqliteBinding, FailuresCarrySqliteCodeAndMessage) {
    auto db = SqliteConnection::open(":memory:");
    db->execute("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL)");
    db->run("INSERT INTO t VALUES ('a')");
    try {
        db->run("INSERT INTO t VALUES ('a')");
        FAIL() << "duplicate key accepted";
    } catch (const SqliteException& e) {
        // The extended code carries the primary one in its low byte: 1555 = 19 + 6 * 256, where 19
        // is SQLITE_CONSTRAINT. displayText shows the extended number.
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_TRUE(e.sqliteMessage().contains("UNIQUE constraint failed"));
        EXPECT_TRUE(e.displayText().startsWith("SqliteException(1555)"));
    }
    EXPECT_THROW(db->prepare("SELEC nonsense"), SqliteException);
    EXPECT_THROW(db->execute("INSERT INTO missing VALUES (1)"), SqliteException);
}

TEST(SqliteBinding, UserFunctionsReceiveArgumentsAndReportErrors) {
    auto db = SqliteConnection::open(":memory:");
    // An exception thrown by the callback must not unwind through SQLite's C frames; it surfaces
    // from query as a SqliteException whose message is the callback's own what() text.
    db->createFunction("twice", 1, [](const std::vector<SqliteValue>& args) -> SqliteValue {
        if (isNull(args[0])) throw std::runtime_error("no value");
        return std::get<int64_t>(args[0]) * 2;
    });
    EXPECT_EQ(std::get<int64_t>(db->query("SELECT twice(21)")[0][0]), 42);
    try {
        db->query("SELECT twice(NULL)");
        FAIL();
    } catch (const SqliteException& e) {
        EXPECT_EQ(e.sqliteMessage(), "no value");
    }
}

TEST(SqliteBinding, UserVersionAndTransactionState) {
    auto db = SqliteConnection::open(":memory:");
    EXPECT_EQ(db->userVersion(), 0);
    db->setUserVersion(30);
    EXPECT_EQ(db->userVersion(), 30);
    EXPECT_FALSE(db->inTransaction());
    // A plain BEGIN is deferred and takes no lock yet, but it already counts as being in a
    // transaction.
    db->execute("BEGIN");
    EXPECT_TRUE(db->inTransaction());
    db->execute("ROLLBACK");
    EXPECT_FALSE(db->inTransaction());
}
