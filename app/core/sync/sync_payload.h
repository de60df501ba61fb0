#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/database/sqlite/sqlite_value.h"
#include "core/sync/sync_json.h"

// What the engine accepts of a row that comes from the server (a pulled change, a
// snapshot row): the 13 synchronised tables, the columns each may take, and the money
// columns that arrive in major units and are stored in minor units.
struct SyncTableShape {
    QString table;
    QStringList columns;
    QStringList moneyColumns;
};

// The columns of a synchronised table, or nullptr for any other table name.
const SyncTableShape* syncTableShape(const QString& table);

// The payload's entries with text keys, in their order; a payload that is not an object
// gives an empty object.
SyncJson syncPayloadObject(const SyncJson& payload);

// Text of a JSON string value; none for every other kind.
std::optional<QString> syncJsonString(const SyncJson& object, const char* key);
// The value as an integer: a number (truncated) or a text of digits; none otherwise.
std::optional<int64_t> syncJsonInteger(const SyncJson& value);

// A received date-time: null stays none; a number or a text of digits counts Unix
// seconds; other non-empty text is parsed as ISO-8601; anything else gives none.
std::optional<QDateTime> syncToDateTimeOrNull(const SyncJson& value);

// One value as bound to a statement: null, integer, real, text; a boolean as 1 or 0.
// None for an object or an array, which no column can hold.
std::optional<SqliteValue> syncBindValue(const SyncJson& value);

// A received value of a column as the whitelisted upsert stores it (money numbers in minor
// units, a sale's order status other than "open" or "closed" as "closed"); none for a column
// the table does not accept and for a value no column can hold.
std::optional<SqliteValue> syncStoredValue(const QString& table, const QString& column,
                                           const SyncJson& value);

// The whitelisted "insert or update by id" of one row.
struct SyncUpsertStatement {
    QString sql;
    std::vector<SqliteValue> args;
    // The same columns as "UPDATE ... WHERE id = ? AND (<a column differs>)", for a row
    // that exists: SQLite checks NOT NULL columns of an insert before it sees the conflict,
    // so a payload of some columns could otherwise never update its row. A row that holds
    // these values already is not rewritten, so its triggers do not run for nothing.
    QString updateSql;
    std::vector<SqliteValue> updateArgs;
    // A row for the update's arguments when the existing row holds exactly what the update
    // would store; empty with updateSql.
    QString holdsSql;
    // The row's id as the payload gives it.
    SqliteValue id;
    // The place in the table's shape of the column of each value of `args`.
    std::vector<int> columnPlaces;
};

struct SyncUpsertBuild {
    enum class Outcome { statement, unknownTable, noColumns, idMissing, malformed };
    Outcome outcome = Outcome::noColumns;
    SyncUpsertStatement statement;
    // The column whose value cannot be stored, for malformed.
    QString badColumn;
};

// Keeps the accepted columns of the payload in its order, money numbers in minor units,
// a sale's order status other than "open" or "closed" as "closed".
// A row known not to exist needs no update: `newRow` leaves the update's texts and
// arguments out.
SyncUpsertBuild buildSyncUpsert(const QString& table, const SyncJson& payload, bool newRow = false);
