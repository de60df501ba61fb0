/*
 * Compiles SQL text into one SQLite statement on construction, binds variant values to it, steps
 * through its rows and reads columns back as Qt values or raw views. Error codes from prepare,
 * bind and step go through fail, which throws SqliteException and marks the guard when the code
 * means damage; step asks that same guard before it starts a write. Column reads concern the row
 * the last step delivered. Recently read short texts and the column names are cached beside the
 * handle and move along with it.
 */
#include "core/database/sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

#include "core/database/sqlite/damage_guard.h"
#include "core/errors/sqlite_exception.h"
#include "core/utils/utf8_text.h"

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql, DamageGuard* guard)
    : db_(db), guard_(guard), sql_(sql) {
    const QByteArray utf8 = sql.toUtf8();
    // With no tail pointer passed, the first statement of the text is compiled and what follows it
    // is not looked at.
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so no handle may be left behind.
        // Finalizing a null handle does nothing.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail(rc);
    }
    // SQLite reports success with a null handle for text that holds just blanks or comments.
    if (!stmt_) throw SqliteException(SQLITE_MISUSE, QStringLiteral("empty statement"), sql_);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// The source is left with a null handle, so its destructor finalizes nothing and the statement
// keeps a single owner.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      guard_(other.guard_),
      sql_(std::move(other.sql_)),
      recentTexts_(std::move(other.recentTexts_)),
      columnNames_(std::move(other.columnNames_)),
      namesPreparedAs_(std::exchange(other.namesPreparedAs_, -1)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-assignment would finalize the very handle it is about to keep.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        guard_ = other.guard_;
        sql_ = std::move(other.sql_);
        recentTexts_ = std::move(other.recentTexts_);
        columnNames_ = std::move(other.columnNames_);
        namesPreparedAs_ = std::exchange(other.namesPreparedAs_, -1);
    }
    return *this;
}

void SqliteStatement::fail(int code) const {
    const int extended = db_ ? sqlite3_extended_errcode(db_) : code;
    const QString message =
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    // The connection's extended code counts only if its low byte agrees with the code at hand. For
    // code 11 an extended 267 is reported, as 267 & 0xff is 11; an extended code of another family
    // is dropped and 11 stays.
    const int reported = (extended & 0xff) == (code & 0xff) ? extended : code;
    if (guard_ && DamageGuard::isDamageCode(reported)) guard_->markDamaged(message);
    throw SqliteException(reported, message, QStringLiteral("SQL: ") + sql_);
}

// A statement must be reset before it is bound again, as SQLite refuses a bind in the middle of a
// run. NULL is bound for std::monostate; an empty QString becomes empty text.
void SqliteStatement::bind(int index, const SqliteValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* i = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; utf8 is gone at the end of
        // this branch, long before the statement runs.
        rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto* b = std::get_if<QByteArray>(&value)) {
        rc = sqlite3_bind_blob64(stmt_, index, b->constData(), sqlite3_uint64(b->size()),
                                 SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(rc);
}

// values[0] goes to parameter 1. Parameters past the end of the list keep what was bound before,
// and a value too many fails with SQLite's range error.
void SqliteStatement::bindAll(const std::vector<SqliteValue>& values) {
    for (size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
}

void SqliteStatement::clearBindings() { sqlite3_clear_bindings(stmt_); }

// Bindings survive a reset, so clearBindings is a separate step. The returned code repeats an
// error step has already thrown, hence it is ignored.
void SqliteStatement::reset() { sqlite3_reset(stmt_); }

bool SqliteStatement::step() {
    // Checked as a statement starts: one that reads on while the damage is found ends as it
    // would have; only writes are refused (transaction statements count as reads).
    if (guard_ && guard_->damaged() && !sqlite3_stmt_busy(stmt_) && !sqlite3_stmt_readonly(stmt_)) {
        guard_->raise();
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLite no longer counts a finished statement as busy, so stepping it again starts a new run
    // and passes the guard check above once more.
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run and frees its locks. SQLite keeps the error on the connection, so fail
    // can still read its message.
    sqlite3_reset(stmt_);
    fail(rc);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

QString SqliteStatement::columnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

const std::shared_ptr<const std::vector<QString>>& SqliteStatement::columnNames() const {
    // The final 0 reads the counter without clearing it. If names were read at count 0 and a step
    // then re-prepares the statement, the count is 1 and they are read again.
    const int prepared = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (!columnNames_ || prepared != namesPreparedAs_) {
        const int count = columnCount();
        // A new vector each time: rows that share the earlier one keep the names they were made
        // with.
        auto names = std::make_shared<std::vector<QString>>();
        names->reserve(size_t(count));
        for (int i = 0; i < count; ++i) names->push_back(columnName(i));
        columnNames_ = std::move(names);
        namesPreparedAs_ = prepared;
    }
    return columnNames_;
}

SqliteValue SqliteStatement::column(int index) const {
    // The type is asked before any value is read, because a converting read can leave it
    // undefined.
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER:
            return int64_t(sqlite3_column_int64(stmt_, index));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, index);
        case SQLITE_TEXT:
            return columnText(index);
        case SQLITE_BLOB: {
            // A zero-length blob comes back as a null pointer with size 0, which gives an empty
            // QByteArray.
            const void* data = sqlite3_column_blob(stmt_, index);
            const int size = sqlite3_column_bytes(stmt_, index);
            return QByteArray(static_cast<const char*>(data), size);
        }
        default:
            return std::monostate{};
    }
}

bool SqliteStatement::columnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

bool SqliteStatement::columnIsText(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_TEXT;
}

bool SqliteStatement::columnIsInteger(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_INTEGER;
}

int64_t SqliteStatement::columnInt64(int index) const { return sqlite3_column_int64(stmt_, index); }

double SqliteStatement::columnDouble(int index) const {
    return sqlite3_column_double(stmt_, index);
}

// The header repeats these codes as plain numbers without including sqlite3.h; if they differed,
// the build would stop here.
static_assert(SQLITE_INTEGER == 1 && SQLITE_TEXT == 3 && SQLITE_NULL == 5,
              "SqliteColumn names SQLite's type codes");

// A column's value is only ever read on the connection's own thread, so the lighter
// reads SQLite allows on the values it hands out are safe here.
SqliteColumn SqliteStatement::columnAt(int index) const {
    sqlite3_value* value = sqlite3_column_value(stmt_, index);
    return SqliteColumn(value, sqlite3_value_type(value));
}

int64_t SqliteColumn::int64() const { return sqlite3_value_int64(value_); }

std::string_view SqliteColumn::utf8() const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    // NULL also ends up as an empty view; isNull tells it from empty text.
    if (!text) return {};
    return {text, size_t(sqlite3_value_bytes(value_))};
}

std::string_view SqliteStatement::columnUtf8(int index) const {
    // The text is fetched before its length, since this call may convert the value to UTF-8 and
    // the byte count must describe the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!text) return {};
    return {text, size_t(sqlite3_column_bytes(stmt_, index))};
}

QString SqliteStatement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!text) return QString();
    const int size = sqlite3_column_bytes(stmt_, index);
    // A text of 48 bytes still goes through the cache, one of 49 is converted directly because it
    // would not fit the buffer.
    if (size > RecentText::kMaxBytes || index < 0) return utf8Text(text, size);
    if (size_t(index) >= recentTexts_.size()) recentTexts_.resize(size_t(index) + 1);
    RecentText& recent = recentTexts_[size_t(index)];
    // A fresh entry has size -1 and matches nothing, so its unset bytes are never compared.
    if (recent.size == size && std::memcmp(recent.bytes, text, size_t(size)) == 0) {
        return recent.text;
    }
    // Converting comes first: if it throws, the entry still holds its old text with the matching
    // bytes and size.
    recent.text = utf8Text(text, size);
    std::memcpy(recent.bytes, text, size_t(size));
    recent.size = size;
    return recent.text;
}
