/*
 * Wraps one SQLite handle, from opening and tuning it to closing it. query() and run() lease
 * statements from the cache, bind their arguments and step them, while execute() hands raw SQL
 * text to SQLite. The damage guard is consulted in execute() and passed to each statement made
 * here. C++ functions registered with createFunction are reached from SQL through
 * callUserFunction, which converts values in both directions.
 */
#include "core/database/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include "core/errors/sqlite_exception.h"
#include "core/utils/utf8_text.h"

namespace {
SqliteValue readValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return int64_t(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        case SQLITE_TEXT: {
            // The text is fetched before its length because fetching may convert it to UTF-8; the
            // byte count read afterwards belongs to the converted text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return utf8Text(text, sqlite3_value_bytes(value));
        }
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                              sqlite3_value_bytes(value));
        default:
            return std::monostate{};
    }
}

void writeResult(sqlite3_context* context, const SqliteValue& result) {
    if (auto* i = std::get_if<int64_t>(&result)) {
        sqlite3_result_int64(context, *i);
    } else if (auto* d = std::get_if<double>(&result)) {
        sqlite3_result_double(context, *d);
    } else if (auto* s = std::get_if<QString>(&result)) {
        // The UTF-8 copy dies at the end of this branch, so SQLITE_TRANSIENT makes SQLite take its
        // own copy.
        const QByteArray utf8 = s->toUtf8();
        sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto* b = std::get_if<QByteArray>(&result)) {
        sqlite3_result_blob64(context, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
}

void callUserFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* function = static_cast<SqliteConnection::UserFunction*>(sqlite3_user_data(context));
    std::vector<SqliteValue> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i) args.push_back(readValue(argv[i]));
    // Whatever the function throws becomes an SQL error here, because an exception must not unwind
    // through SQLite's C frames.
    try {
        writeResult(context, (*function)(args));
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "user function failed", -1);
    }
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path) {
    sqlite3* db = nullptr;
    // One thread uses a connection at a time (the database worker), so SQLite need not
    // lock the connection around every call; reading a row made dozens of such calls.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Message and code are taken
        // from it before it is closed; closing a null handle does nothing.
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqliteException(code, message, QStringLiteral("opening ") + path);
    }
    // From here on result codes come in extended form, so comparisons with a primary code need the
    // low byte, as in DamageGuard::isDamageCode.
    sqlite3_extended_result_codes(db, 1);
    // A month of a busy shop's history with its index pages is several megabytes: with
    // SQLite's default 2 MB cache every history read fetched its pages from the file again.
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    checkCellsOfEveryPage(db);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, path));
}

void SqliteConnection::checkCellsOfEveryPage(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
}

SqliteConnection::SqliteConnection(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

SqliteConnection::~SqliteConnection() {
    // Idle statements are finalized before the handle closes. functions_ is destroyed after this
    // body, so the callbacks outlive the close. A leased statement must be returned before the
    // connection goes, since it goes back into this cache.
    statements_.clear();
    sqlite3_close_v2(db_);
}

void SqliteConnection::execute(const QString& sql) {
    // A damaged file may still be rolled back to what it held; nothing else runs here.
    if (guard_ && guard_->damaged() && !sql.startsWith(QLatin1String("ROLLBACK"))) guard_->raise();
    char* error = nullptr;
    // sqlite3_exec stops at the first statement that fails; the ones before it keep their effect
    // unless a surrounding transaction is rolled back.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // The message was allocated by SQLite and has been copied above; freeing null is harmless.
        sqlite3_free(error);
        const int code = sqlite3_extended_errcode(db_);
        // Marked before the throw, so writes are already refused when the caller handles the
        // exception.
        if (guard_ && DamageGuard::isDamageCode(code)) guard_->markDamaged(message);
        throw SqliteException(code, message, QStringLiteral("SQL: ") + sql);
    }
}

// The guard is handed over as it stands now: a statement prepared before setDamageGuard gets none.
SqliteStatement SqliteConnection::prepare(const QString& sql) {
    return SqliteStatement(db_, sql, guard_.get());
}

CachedStatement SqliteConnection::prepareCached(const QString& sql) {
    // The hash is computed once and travels with the lease, for use with the cache again. While a
    // statement is leased, a second request for the same text gets one of its own, so nested
    // queries do not share a cursor.
    const std::size_t hash = statements_.hashOf(sql);
    std::optional<SqliteStatement> idle = statements_.take(sql, hash);
    return CachedStatement(statements_,
                           idle ? std::move(*idle) : SqliteStatement(db_, sql, guard_.get()), hash);
}

std::vector<SqliteConnection::Row> SqliteConnection::query(const QString& sql,
                                                           const std::vector<SqliteValue>& args) {
    CachedStatement statement = prepareCached(sql);
    statement->bindAll(args);
    // Rows are collected in full and the lease ends on return, so the caller can run other
    // statements while walking through them.
    std::vector<Row> rows;
    const int columns = statement->columnCount();
    while (statement->step()) {
        Row row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) row.push_back(statement->column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

int SqliteConnection::run(const QString& sql, const std::vector<SqliteValue>& args) {
    CachedStatement statement = prepareCached(sql);
    statement->bindAll(args);
    statement->run();
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, without those changed by
    // triggers. Another kind of statement, such as CREATE TABLE, leaves the previous count
    // standing.
    return changes();
}

int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteConnection::changes() const { return sqlite3_changes(db_); }

// SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK. Asking it also covers
// the errors on which it rolls back by itself.
bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

int SqliteConnection::userVersion() {
    SqliteStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? int(statement.columnInt64(0)) : 0;
}

void SqliteConnection::setUserVersion(int version) {
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void SqliteConnection::createFunction(const QString& name, int argCount, UserFunction function,
                                      bool deterministic) {
    // SQLite keeps only the raw pointer, so the function needs a fixed heap address for as long as
    // the connection lives. If registration fails, the holder frees it on the way out.
    auto holder = std::make_unique<UserFunction>(std::move(function));
    // A function marked deterministic must return the same result for the same arguments, since
    // SQLite may then call it once and reuse the answer within a statement.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc =
        sqlite3_create_function_v2(db_, name.toUtf8().constData(), argCount, flags, holder.get(),
                                   &callUserFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteException(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)),
                              QStringLiteral("creating function ") + name);
    }
    functions_.push_back(std::move(holder));
}
