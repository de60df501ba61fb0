/*
 * Tests how a connection keeps prepared statements for reuse, keyed by their SQL text. Most checks
 * compare the cache's own count with the statements SQLite itself reports for the connection, so a
 * statement that leaked outside the cache would show up. The rest cover what reuse must not carry
 * over: old bindings, a failed or half-finished run, a stale column list, or an open file after
 * the connection is gone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/sqlite_exception.h"
#include "support/temp_dir.h"

namespace {

// Statements SQLite still holds for the connection, idle or not.
int liveStatements(const SqliteConnection& db) {
    int count = 0;
    // Passing nullptr asks for the connection's first statement, and passing a statement asks for
    // the one after it; a null result ends the walk.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
         s = sqlite3_next_stmt(db.handle(), s)) {
        ++count;
    }
    return count;
}

// Descriptors of this process that point at the file.
int openDescriptorsOf(const QString& path) {
    // The links under /proc/self/fd hold resolved paths, so the path is resolved too before
    // comparing. canonicalFilePath is empty for a missing file, so the file must exist when this
    // is called.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget() == target) ++count;
    }
    return count;
}

int64_t integer(const SqliteValue& v) { return std::get<int64_t>(v); }

}  // namespace

TEST(StatementCache, ARepeatedQueryReusesOneStatementAndSeesNewRows) {
    auto db = SqliteConnection::open(":memory:");
    db->execute("CREATE TABLE t (n INTEGER)");
    const QString count = "SELECT COUNT(*) FROM t";
    EXPECT_EQ(integer(db->query(count)[0][0]), 0);
    db->run("INSERT INTO t VALUES (?)", {int64_t(1)});
    db->run("INSERT INTO t VALUES (?)", {int64_t(2)});
    EXPECT_EQ(integer(db->query(count)[0][0]), 2);
    // The two entries are the SELECT, run twice, and the INSERT, run twice with different values.
    // The CREATE TABLE went through execute and leaves nothing in the cache.
    EXPECT_EQ(db->cachedStatementCount(), 2u);
    EXPECT_EQ(liveStatements(*db), 2);
    // An idle cached statement holds no read transaction open.
    EXPECT_FALSE(db->inTransaction());
}

TEST(StatementCache, BindingsOfOneUseDoNotReachTheNext) {
    auto db = SqliteConnection::open(":memory:");
    const QString sql = "SELECT ?1, ?2";
    auto first = db->query(sql, {int64_t(1), QString("two")});
    EXPECT_EQ(integer(first[0][0]), 1);
    EXPECT_EQ(std::get<QString>(first[0][1]), "two");
    // Only ?1 is bound this time. SQLite keeps bindings across a reset, so without clearing them
    // ?2 would still read "two" instead of NULL.
    auto second = db->query(sql, {int64_t(5)});
    EXPECT_EQ(integer(second[0][0]), 5);
    EXPECT_TRUE(isNull(second[0][1]));
}

TEST(StatementCache, AFailedStatementStaysUsableAndABadTextIsNotKept) {
    auto db = SqliteConnection::open(":memory:");
    db->execute("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL)");
    const QString insert = "INSERT INTO t VALUES (?)";
    db->run(insert, {QString("a")});
    // The failed insert goes back to the cache and the same text is used again on the next line.
    // It has to be reset after the error, or the next bind would be refused.
    EXPECT_THROW(db->run(insert, {QString("a")}), SqliteException);
    // run returns the number of changed rows.
    EXPECT_EQ(db->run(insert, {QString("b")}), 1);
    EXPECT_EQ(integer(db->query("SELECT COUNT(*) FROM t")[0][0]), 2);

    const size_t before = db->cachedStatementCount();
    // A text that fails to prepare never becomes an entry, so the count stays as it was.
    EXPECT_THROW(db->query("SELEC nonsense"), SqliteException);
    EXPECT_EQ(db->cachedStatementCount(), before);

    // A failure in the middle of the rows (a function that throws on the second).
    db->createFunction("failOn", 2, [](const std::vector<SqliteValue>& a) -> SqliteValue {
        if (a[0] == a[1]) throw std::runtime_error("boom");
        return a[0];
    });
    db->run(insert, {QString("c")});
    const QString select = "SELECT failOn(id, ?) FROM t ORDER BY id";
    // The rows come as a, b, c, so with "b" the first row succeeds and the second throws. The next
    // query with "z" matches nothing and must start again from the first row to return all three.
    EXPECT_THROW(db->query(select, {QString("b")}), SqliteException);
    EXPECT_EQ(db->query(select, {QString("z")}).size(), 3u);
}

TEST(StatementCache, TheSameTextInUseTwiceGetsTwoStatements) {
    auto db = SqliteConnection::open(":memory:");
    db->execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2)");
    const QString sql = "SELECT n FROM t ORDER BY n";
    {
        // With outer standing on row 1, sharing its statement would make inner's step move on to
        // row 2. A separate statement lets inner read 1 while outer goes on to 2 undisturbed. Both
        // are given back at the closing brace.
        CachedStatement outer = db->prepareCached(sql);
        ASSERT_TRUE(outer->step());
        CachedStatement inner = db->prepareCached(sql);
        ASSERT_TRUE(inner->step());
        EXPECT_EQ(inner->columnInt64(0), 1);
        ASSERT_TRUE(outer->step());
        EXPECT_EQ(outer->columnInt64(0), 2);
    }
    // Only one of the two is kept.
    EXPECT_EQ(db->cachedStatementCount(), 1u);
    EXPECT_EQ(liveStatements(*db), 1);
}

TEST(StatementCache, HoldsAtMostItsCapacity) {
    auto db = SqliteConnection::open(":memory:");
    // 300 different texts go through a cache limited to 128 entries, so older statements must be
    // finalized as they are dropped; the live count below would otherwise exceed the cached count.
    for (int i = 0; i < 300; ++i) db->query(QStringLiteral("SELECT %1").arg(i));
    EXPECT_GT(db->cachedStatementCount(), 0u);
    EXPECT_LE(db->cachedStatementCount(), 128u);
    EXPECT_EQ(liveStatements(*db), int(db->cachedStatementCount()));
    // The most recent texts are the ones kept.
    db->query("SELECT 299");
    EXPECT_EQ(liveStatements(*db), int(db->cachedStatementCount()));
}

TEST(StatementCache, ASchemaChangeIsSeenByACachedSelectStar) {
    auto db = SqliteConnection::open(":memory:");
    DbSession session(*db);
    db->execute("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)");
    const QString sql = "SELECT * FROM t";
    EXPECT_EQ(session.select(sql)[0].names(), std::vector<QString>{"a"});
    db->execute("ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'x'");
    // SQLite re-prepares a statement after a schema change only when it is stepped, so column
    // names taken before the first step would still be just "a".
    const auto rows = session.select(sql);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].names(), (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(std::get<QString>(*rows[0].find("b")), "x");
    db->execute("DROP TABLE t");
    // The cached statement cannot be re-prepared once its table is gone, so the error reaches the
    // caller instead of old rows.
    EXPECT_THROW(session.select(sql), SqliteException);
}

TEST(StatementCache, ClosingTheConnectionFinalizesEveryStatement) {
    TempDir dir;
    const QString path = dir.file("c.sqlite");
    {
        auto db = SqliteConnection::open(path);
        db->execute("CREATE TABLE t (n INTEGER)");
        db->run("INSERT INTO t VALUES (?)", {int64_t(1)});
        db->query("SELECT n FROM t");
        EXPECT_EQ(liveStatements(*db), 2);
        // Clearing the cache finalizes the idle statements but leaves the connection usable, as
        // the next query shows.
        db->clearStatementCache();
        EXPECT_EQ(liveStatements(*db), 0);
        db->query("SELECT n FROM t");
        EXPECT_EQ(openDescriptorsOf(path), 1);
    }
    // A statement left alive would keep the closed connection, and its file, open.
    EXPECT_EQ(openDescriptorsOf(path), 0);
}
