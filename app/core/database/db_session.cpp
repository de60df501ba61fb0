/*
 * Runs one job's SQL on a single connection and keeps track of which tables its typed writes
 * touched. Reads step cached statements; typed writes turn a table description and a column list
 * into SQL with placeholders, run it and record an update. Updates wait in inTransaction_ while a
 * transaction is open and go straight to committed_ otherwise; the outermost commit moves them
 * across, and takeCommittedUpdates() hands them out. Begin must be paired with commit or rollback
 * on the same level: depth 1 is a real transaction, deeper ones are savepoints. lost_ marks a
 * transaction that SQLite ended by itself, which from then on can only fail.
 */
#include "core/database/db_session.h"

#include <sqlite3.h>

#include <QStringList>

#include "core/database/schema/local_date_times.h"
#include "core/errors/app_exception.h"
#include "core/errors/sqlite_exception.h"
#include "core/utils/id_generator.h"

namespace {
// Table and column names come from the schema declarations, never from input; they
// are quoted all the same so a reserved word can never break a statement. The typed
// writes build their statement text for every row, so the usual case (no quote in the
// name) is appended in place.
void appendQuoted(QString& out, const QString& name) {
    out += QLatin1Char('"');
    if (name.contains(QLatin1Char('"'))) {
        QString escaped = name;
        // Inside a quoted SQL name a quote is written twice: a"b becomes "a""b".
        escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out += escaped;
    } else {
        out += name;
    }
    out += QLatin1Char('"');
}

QString quoted(const QString& name) {
    QString out;
    out.reserve(name.size() + 2);
    appendQuoted(out, name);
    return out;
}

// The comparison is exact, case included, although SQLite itself ignores case in column names:
// callers must spell a column as the schema does.
bool hasColumn(const ColumnValues& values, const QString& name) {
    for (const auto& [column, value] : values) {
        if (column == name) return true;
    }
    return false;
}

// Keeps the order of the list, the same order appendColumnList and appendAssignments walk, so the
// nth placeholder gets the nth value.
std::vector<SqliteValue> valuesOf(const ColumnValues& values) {
    std::vector<SqliteValue> out;
    out.reserve(values.size());
    for (const auto& [column, value] : values) out.push_back(value);
    return out;
}

// "a", "b", "c"
void appendColumnList(QString& out, const ColumnValues& values) {
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) out += QLatin1String(", ");
        first = false;
        appendQuoted(out, column);
    }
}

// ?, ?, ?
void appendPlaceholders(QString& out, size_t count) {
    // A count of 3 gives "?, ?, ?"; 0 gives nothing.
    for (size_t i = 0; i < count; ++i) out += i == 0 ? QLatin1String("?") : QLatin1String(", ?");
}

// "a" = ?, "b" = ?
void appendAssignments(QString& out, const ColumnValues& values) {
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) out += QLatin1String(", ");
        first = false;
        appendQuoted(out, column);
        out += QLatin1String(" = ?");
    }
}

// A blank filter gives no WHERE at all, so the update or delete it is added to reaches every row
// of the table.
QString whereClause(const QString& where) {
    return where.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}
}  // namespace

// The three share one savepoint name, so a set serves only the depth it was prepared for.
struct DbSession::SavepointStatements {
    SqliteStatement begin;
    SqliteStatement release;
    SqliteStatement rollback;
};

// Both are kept as references, so the connection, like the clock, has to outlive the session.
DbSession::DbSession(SqliteConnection& connection, const Clock& clock)
    : connection_(connection), clock_(clock) {}

// Defaulted here because savepoints_ owns SavepointStatements, which the header only declares;
// deleting them needs the full type.
DbSession::~DbSession() = default;

std::vector<ResultRow> DbSession::select(const QString& sql, const std::vector<SqliteValue>& args) {
    local_date_times::checkZoneBeforeNextUse();
    CachedStatement statement = connection_.prepareCached(sql);
    statement->bindAll(args);
    std::vector<ResultRow> rows;
    while (statement->step()) rows.push_back(ResultRow::fromStatement(*statement));
    return rows;
}

void DbSession::forEachRow(const QString& sql, const std::vector<SqliteValue>& args,
                           const std::function<void(const ResultRow&)>& visit) {
    local_date_times::checkZoneBeforeNextUse();
    CachedStatement statement = connection_.prepareCached(sql);
    statement->bindAll(args);
    // One row object is refilled for each step, so a visitor that wants to keep a row must copy
    // it.
    ResultRow row;
    while (statement->step()) {
        row.readFrom(*statement);
        visit(row);
    }
}

void DbSession::forEachStatementRow(const QString& sql, const std::vector<SqliteValue>& args,
                                    const std::function<void(const SqliteStatement&)>& visit) {
    local_date_times::checkZoneBeforeNextUse();
    CachedStatement statement = connection_.prepareCached(sql);
    statement->bindAll(args);
    while (statement->step()) visit(*statement);
}

std::optional<ResultRow> DbSession::selectFirst(const QString& sql,
                                                const std::vector<SqliteValue>& args) {
    local_date_times::checkZoneBeforeNextUse();
    CachedStatement statement = connection_.prepareCached(sql);
    statement->bindAll(args);
    if (!statement->step()) return std::nullopt;
    return ResultRow::fromStatement(*statement);
}

SqliteValue DbSession::selectValue(const QString& sql, const std::vector<SqliteValue>& args) {
    CachedStatement statement = connection_.prepareCached(sql);
    statement->bindAll(args);
    // No row, a statement without columns and a stored NULL all look the same to the caller.
    if (!statement->step() || statement->columnCount() == 0) return std::monostate{};
    return statement->column(0);
}

int64_t DbSession::selectInt(const QString& sql, const std::vector<SqliteValue>& args) {
    const SqliteValue value = selectValue(sql, args);
    if (auto* i = std::get_if<int64_t>(&value)) return *i;
    // The fraction is cut off, not rounded: 2.9 gives 2 and -2.9 gives -2. Text and blobs fall
    // through to 0.
    if (auto* d = std::get_if<double>(&value)) return int64_t(*d);
    return 0;
}

void DbSession::ensureClientDefaults(const TableInfo& table, ColumnValues& values) const {
    for (const ColumnInfo& column : table.columns()) {
        // An explicit NULL in the list counts as present, so no id is generated for it.
        if (column.clientDefaultUuid && !hasColumn(values, column.sqlName)) {
            // Putting it in front is harmless to the binding, since each name travels with its
            // value. The loop walks the table's columns, not this list, so growing the list here
            // does not disturb it.
            values.insert(values.begin(), {column.sqlName, generateUuid()});
        }
    }
}

// The list is taken by value: a generated id is added to this copy only. The caller gets the rowid
// back, not that id, and must pass its own id if it needs to know it.
int64_t DbSession::insertColumns(const TableInfo& table, ColumnValues values) {
    ensureClientDefaults(table, values);
    QString sql;
    // Only an estimate to avoid regrowing the text: 10 columns reserve 304 characters.
    sql.reserve(64 + qsizetype(values.size()) * 24);
    sql += QLatin1String("INSERT INTO ");
    appendQuoted(sql, table.sqlName());
    if (values.empty()) {
        // SQLite accepts no empty column list, so a row made only of defaults needs this form.
        sql += QLatin1String(" DEFAULT VALUES");
    } else {
        sql += QLatin1String(" (");
        appendColumnList(sql, values);
        sql += QLatin1String(") VALUES (");
        appendPlaceholders(sql, values.size());
        sql += QLatin1Char(')');
    }
    connection_.run(sql, valuesOf(values));
    record(table, UpdateKind::insert);
    // Still this insert's rowid, because record() only adds to a list and runs no SQL.
    return connection_.lastInsertRowId();
}

void DbSession::upsertColumns(const TableInfo& table, ColumnValues values) {
    ensureClientDefaults(table, values);
    // Checked after the defaults are filled in, so an empty list passes when the table generates
    // an id.
    if (values.empty()) throw ArgumentError(QStringLiteral("An upsert needs at least one column"));
    QStringList keys;
    for (const QString& key : table.primaryKey()) keys << quoted(key);
    QStringList sets;
    for (const auto& [column, value] : values) {
        // On a conflict the key columns already hold these values, so only the others are set.
        if (table.primaryKey().contains(column)) continue;
        // excluded is the row that could not be inserted, so a name column gives "name" =
        // excluded."name". Columns missing from the list keep their stored value on a conflict.
        sets << QStringLiteral("%1 = excluded.%1").arg(quoted(column));
    }
    // With nothing but key columns there is nothing to set, and an existing row is left as it is.
    const QString action = sets.isEmpty() ? QStringLiteral("NOTHING")
                                          : QStringLiteral("UPDATE SET ") + sets.join(", ");
    QString sql = QStringLiteral("INSERT INTO ");
    appendQuoted(sql, table.sqlName());
    sql += QLatin1String(" (");
    appendColumnList(sql, values);
    sql += QLatin1String(") VALUES (");
    appendPlaceholders(sql, values.size());
    sql += QLatin1String(") ON CONFLICT (") + keys.join(", ") + QLatin1String(") DO ") + action;
    connection_.run(sql, valuesOf(values));
    // Announced as an insert whether the row was new, updated or left alone.
    record(table, UpdateKind::insert);
}

// With id = 7 and name = 'x' given, and a stock column defaulting to 0, this runs SET "name" = ?,
// "stock" = 0 WHERE "id" = ? with the values 'x' and 7. An absent column without a default keeps
// its stored value, and entries the table does not declare are ignored.
bool DbSession::replaceColumns(const TableInfo& table, const ColumnValues& values) {
    QStringList sets;
    std::vector<SqliteValue> args;
    for (const ColumnInfo& column : table.columns()) {
        if (table.primaryKey().contains(column.sqlName)) continue;
        auto present = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
            return entry.first == column.sqlName;
        });
        if (present != values.end()) {
            sets << quoted(column.sqlName) + QStringLiteral(" = ?");
            args.push_back(present->second);
        } else if (column.hasSqlDefault()) {
            // The default goes into the text as a literal and takes no placeholder, so nothing is
            // added to args.
            sets << quoted(column.sqlName) + QStringLiteral(" = ") + column.sqlDefaultLiteral();
        }
    }
    QStringList keys;
    for (const QString& key : table.primaryKey()) {
        auto present = std::find_if(values.begin(), values.end(),
                                    [&](const auto& entry) { return entry.first == key; });
        // A comparison with NULL matches no row, so a NULL key is refused like a missing one.
        if (present == values.end() || isNull(present->second)) {
            throw ArgumentError(
                QStringLiteral("Replacing a row of %1 needs its %2").arg(table.sqlName(), key));
        }
        keys << quoted(key) + QStringLiteral(" = ?");
        // Key values come after all SET values, as their placeholders do in the statement.
        args.push_back(present->second);
    }
    if (sets.isEmpty()) {
        // Nothing to write, so this only tells whether the row exists, and nothing is announced.
        return selectInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                             .arg(quoted(table.sqlName()), keys.join(QStringLiteral(" AND "))),
                         std::vector<SqliteValue>(args.end() - keys.size(), args.end())) > 0;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(table.sqlName()), sets.join(QStringLiteral(", ")),
                                 keys.join(QStringLiteral(" AND ")));
    const int changed = connection_.run(sql, args);
    if (changed > 0) record(table, UpdateKind::update);
    return changed > 0;
}

int DbSession::updateColumns(const TableInfo& table, const ColumnValues& values,
                             const QString& where, const std::vector<SqliteValue>& whereArgs) {
    if (values.empty()) return 0;
    std::vector<SqliteValue> args = valuesOf(values);
    // The SET placeholders come first in the text, so the filter's values follow them. The filter
    // must use plain ? marks: a numbered ?1 would pick up the first SET value.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    QString sql;
    sql.reserve(64 + qsizetype(values.size()) * 28 + where.size());
    sql += QLatin1String("UPDATE ");
    appendQuoted(sql, table.sqlName());
    sql += QLatin1String(" SET ");
    appendAssignments(sql, values);
    sql += whereClause(where);
    const int changed = connection_.run(sql, args);
    if (changed > 0) record(table, UpdateKind::update);
    return changed;
}

int DbSession::deleteWhere(const TableInfo& table, const QString& where,
                           const std::vector<SqliteValue>& whereArgs) {
    // The filter is added after arg() has run, so a pattern such as '%1' inside it stays as
    // written.
    const QString sql =
        QStringLiteral("DELETE FROM %1").arg(quoted(table.sqlName())) + whereClause(where);
    const int changed = connection_.run(sql, whereArgs);
    if (changed > 0) record(table, UpdateKind::deletion);
    return changed;
}

int DbSession::execute(const QString& sql, const std::vector<SqliteValue>& args) {
    return connection_.run(sql, args);
}

void DbSession::notifyUpdates(const std::vector<TableUpdate>& updates) {
    auto& target = transactionDepth_ > 0 ? inTransaction_ : committed_;
    target.insert(target.end(), updates.begin(), updates.end());
}

std::vector<TableUpdate> DbSession::takeCommittedUpdates() {
    std::vector<TableUpdate> out = std::move(committed_);
    // A moved-from vector has no promised content; clearing it makes a second call return nothing.
    committed_.clear();
    return out;
}

// Empties only the lists; an open transaction and its depth are untouched.
void DbSession::discardUpdates() {
    committed_.clear();
    inTransaction_.clear();
}

void DbSession::record(const TableInfo& table, UpdateKind kind) {
    // One entry per write, without merging: 100 inserts into a table record 100 updates.
    notifyUpdates({TableUpdate{table.sqlName(), kind}});
}

namespace {
QString savepointName(int depth) { return QStringLiteral("tallymar_savepoint_%1").arg(depth); }

// Steps a statement of no rows to its end and leaves it ready for its next use.
void runAgain(SqliteStatement& statement) {
    statement.run();
    statement.reset();
}
}  // namespace

DbSession::SavepointStatements& DbSession::savepointsAt(int depth) {
    // Depth 1 uses BEGIN, so savepoints start at depth 2, index 0. A smaller depth would wrap
    // round to a huge index.
    const size_t index = size_t(depth - 2);
    if (savepoints_.size() <= index) savepoints_.resize(index + 1);
    // Slots hold pointers, so growing the vector for a deeper level leaves the statements already
    // handed out where they are.
    std::unique_ptr<SavepointStatements>& statements = savepoints_[index];
    if (!statements) {
        const QString name = savepointName(depth);
        sqlite3* db = connection_.handle();
        DamageGuard* guard = connection_.damageGuard();
        statements.reset(new SavepointStatements{
            SqliteStatement(db, QStringLiteral("SAVEPOINT ") + name, guard),
            SqliteStatement(db, QStringLiteral("RELEASE ") + name, guard),
            SqliteStatement(db, QStringLiteral("ROLLBACK TO ") + name, guard)});
    }
    return *statements;
}

DbSession::Level DbSession::beginTransaction() {
    // The count of updates so far lets a rollback drop just those recorded inside this level.
    const Level level{transactionDepth_ + 1, inTransaction_.size()};
    if (level.depth == 1) {
        connection_.execute(QStringLiteral("BEGIN"));
        inTransaction_.clear();
    } else {
        runAgain(savepointsAt(level.depth).begin);
    }
    // Set only once the statement has succeeded: if it throws, the depth is unchanged and
    // transaction() does not call a rollback.
    transactionDepth_ = level.depth;
    return level;
}

bool DbSession::transactionLost() const {
    // lost_ is needed besides the connection's state, since a replacement transaction may be open
    // after the loss.
    return lost_ || (transactionDepth_ > 0 && !connection_.inTransaction());
}

void DbSession::commitTransaction(const Level& level) {
    if (lost_) {
        // Nothing of a lost transaction may commit; the outermost level rolls it back.
        if (level.depth > 1) {
            // A nested level ends quietly here, and the failure surfaces at the outermost commit.
            transactionDepth_ = level.depth - 1;
            return;
        }
        // transaction() catches this and calls rollbackTransaction, which clears lost_ and ends
        // the replacement transaction.
        throw SqliteException(SQLITE_ABORT,
                              QStringLiteral("the database ended the transaction after an "
                                             "earlier failure inside it"));
    }
    if (level.depth > 1) {
        // Its writes and announcements now belong to the enclosing transaction.
        runAgain(savepointsAt(level.depth).release);
        transactionDepth_ = level.depth - 1;
        return;
    }
    // Runs before any state changes: if COMMIT throws, the updates are still uncommitted and the
    // rollback can drop them.
    connection_.execute(QStringLiteral("COMMIT"));
    transactionDepth_ = 0;
    committed_.insert(committed_.end(), inTransaction_.begin(), inTransaction_.end());
    inTransaction_.clear();
}

void DbSession::rollbackTransaction(const Level& level) {
    transactionDepth_ = level.depth - 1;
    // With 3 updates before this level and 2 inside it, 5 shrink to 3. The minimum matters when
    // the list was already emptied by a loss: resize would otherwise add blank entries.
    inTransaction_.resize(std::min(inTransaction_.size(), level.announced));
    if (level.depth == 1) inTransaction_.clear();
    if (lost_) {
        // The savepoints went with the lost transaction, so a nested level has nothing to undo.
        // Only the outermost clears the flag and goes on to the ROLLBACK below.
        if (level.depth > 1) return;
        lost_ = false;
    } else if (!connection_.inTransaction()) {
        if (level.depth > 1) {
            // SQLite rolled the whole transaction back itself. The statements a caller runs
            // after catching this failure would each commit on their own, beside a transaction
            // that no longer holds what came before them: open one that only rolls back.
            lost_ = true;
            inTransaction_.clear();
            try {
                connection_.execute(QStringLiteral("BEGIN"));
            } catch (...) {
                // Then the outermost commit still fails, as lost_ says.
            }
        }
        // At depth 1 SQLite has already undone everything, so no statement is needed.
        return;
    }
    try {
        if (level.depth == 1) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } else {
            SavepointStatements& statements = savepointsAt(level.depth);
            // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it
            // removes it.
            runAgain(statements.rollback);
            runAgain(statements.release);
        }
    } catch (...) {
        // The error that caused the rollback is the one the caller needs to see.
    }
}
