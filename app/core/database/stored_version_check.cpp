#include "core/database/stored_version_check.h"

#include "core/database/schema/app_schema.h"
#include "core/database/schema/table_info.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace {

QStringList tablesOf(SqliteConnection& connection) {
    QStringList tables;
    for (const auto& row : connection.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        if (const auto* name = std::get_if<QString>(&row.at(0))) tables << *name;
    }
    return tables;
}

bool holdsRows(SqliteConnection& connection, const QString& table) {
    const QString quoted = QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const auto rows =
        connection.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\")").arg(quoted));
    const auto* exists = std::get_if<int64_t>(&rows.at(0).at(0));
    return exists && *exists != 0;
}

bool hasColumn(SqliteConnection& connection, const QString& table, const QString& column) {
    const auto rows =
        connection.query(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"),
                         {table, column});
    const auto* count = std::get_if<int64_t>(&rows.at(0).at(0));
    return count && *count > 0;
}

// Tables, and none of them one this app has ever made: another program's file in the shop's
// place. Its version, whatever it reads, is not one of ours.
std::optional<QString> anotherProgramsFile(SqliteConnection& connection) {
    QStringList tables = tablesOf(connection);
    if (tables.isEmpty()) return std::nullopt;
    for (const TableInfo* table : allTables()) {
        if (tables.contains(table->sqlName(), Qt::CaseInsensitive)) return std::nullopt;
    }
    if (tables.contains(QStringLiteral("sync_tombstones"), Qt::CaseInsensitive))
        return std::nullopt;
    constexpr int kNamed = 5;
    const qsizetype count = tables.size();
    if (count > kNamed) tables = tables.mid(0, kNamed) << QStringLiteral("...");
    return QStringLiteral("it holds none of this app's tables, only %1 of another program (%2)")
        .arg(count)
        .arg(tables.join(QStringLiteral(", ")));
}

}  // namespace

std::optional<QString> implausibleStoredVersion(SqliteConnection& connection, int stored,
                                                int current) {
    if (const std::optional<QString> foreign = anotherProgramsFile(connection)) return foreign;
    if (stored < 0) {
        return QStringLiteral("its schema version reads %1, below zero").arg(stored);
    }
    if (stored > current + kLaterReleaseVersionMargin) {
        return QStringLiteral(
                   "its schema version reads %1, far above %2, the newest this app writes")
            .arg(stored)
            .arg(current);
    }
    if (stored == 0) {
        for (const QString& table : tablesOf(connection)) {
            if (holdsRows(connection, table)) {
                return QStringLiteral(
                           "its schema version reads 0, a new file, yet its table %1 holds rows")
                    .arg(table);
            }
        }
        return std::nullopt;
    }
    if (stored < 10) {
        const QStringList tables = tablesOf(connection);
        const bool later =
            tables.contains(QStringLiteral("sync_states")) ||
            tables.contains(QStringLiteral("sync_tombstones")) ||
            (tables.contains(QStringLiteral("businesses")) &&
             hasColumn(connection, QStringLiteral("businesses"), QStringLiteral("sync_status")));
        if (later) {
            return QStringLiteral(
                       "its schema version reads %1, yet it holds the sync bookkeeping that "
                       "version 12 and later brought")
                .arg(stored);
        }
    }
    return std::nullopt;
}
