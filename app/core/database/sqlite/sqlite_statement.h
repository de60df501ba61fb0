#pragma once

#include <QString>
#include <memory>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"

class DamageGuard;
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// One column of the current row as SQLite holds it, fetched once with its type: the type
// is then known and the number or text read from it directly, where each call through the
// statement would look the column up again and check the connection for errors. Valid
// until the next step.
class SqliteColumn {
public:
    SqliteColumn(sqlite3_value* value, int type) : value_(value), type_(type) {}
    bool isNull() const { return type_ == kNull; }
    bool isText() const { return type_ == kText; }
    bool isInteger() const { return type_ == kInteger; }
    int64_t int64() const;
    // The text's bytes (of a text value; SQLite's text form of any other).
    std::string_view utf8() const;

private:
    // SQLite's own codes for the types (SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL).
    static constexpr int kInteger = 1;
    static constexpr int kText = 3;
    static constexpr int kNull = 5;

    sqlite3_value* value_;
    int type_;
};

// A prepared statement. Owns its handle; finalized when destroyed, also while an
// exception unwinds. Bind indexes are 1-based, column indexes 0-based, as in SQLite.
//
// With a damage guard, a failure that says the file is damaged marks it so, and once it is
// damaged a statement that would write is refused (DatabaseDamagedError) before it starts.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql, DamageGuard* guard = nullptr);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const SqliteValue& value);
    void bindAll(const std::vector<SqliteValue>& values);
    void clearBindings();
    void reset();

    // Runs one step: true when a row is ready to read, false when the statement is done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();

    int columnCount() const;
    QString columnName(int index) const;
    // Every result column's name, read once and shared by the rows made from this
    // statement; read again after SQLite has prepared the statement anew (a schema change
    // can change what `SELECT *` returns).
    const std::shared_ptr<const std::vector<QString>>& columnNames() const;
    SqliteValue column(int index) const;
    bool columnIsNull(int index) const;
    bool columnIsText(int index) const;
    bool columnIsInteger(int index) const;
    int64_t columnInt64(int index) const;
    double columnDouble(int index) const;
    QString columnText(int index) const;
    // The column's text as SQLite holds it, valid until the next step: for keys that are
    // counted rather than kept, which need no text of their own.
    std::string_view columnUtf8(int index) const;
    // The column by itself, for rows of many columns read by position.
    SqliteColumn columnAt(int index) const;

    const QString& sql() const { return sql_; }

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    DamageGuard* guard_ = nullptr;
    QString sql_;
    // The last short text read from each column, with its bytes: rows of one result
    // often repeat a value (the business, the device, a status), and sharing the text
    // read before spares converting and allocating it again.
    struct RecentText {
        static constexpr int kMaxBytes = 48;
        int size = -1;
        char bytes[kMaxBytes];
        QString text;
    };
    mutable std::vector<RecentText> recentTexts_;
    mutable std::shared_ptr<const std::vector<QString>> columnNames_;
    mutable int namesPreparedAs_ = -1;  // the statement's re-prepare count when read
};
