#include "core/database/stored_version_check.h"

#include <algorithm>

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

QString namedTables(QStringList tables) {
    constexpr int kNamed = 5;
    if (tables.size() > kNamed) tables = tables.mid(0, kNamed) << QStringLiteral("...");
    return tables.join(QStringLiteral(", "));
}

// What every file of this app holds at the version it declares, beyond a name another
// program may use as well (a shop or inventory program has its `products` and `customers`
// too): the businesses with their key columns from the first version on, the sync states
// from version 14 and the tombstones from version 21, the versions that brought them. A
// version above today's is judged as today's. The first missing one, or none.
std::optional<QString> missingSignature(SqliteConnection& connection, const QStringList& tables,
                                        int stored, int current) {
    const int version = std::min(stored, current);
    const auto holds = [&](const char* table) {
        return tables.contains(QLatin1String(table), Qt::CaseInsensitive);
    };
    if (!holds("businesses")) return QStringLiteral("the businesses table");
    for (const char* column : {"id", "name", "created_at"}) {
        if (!hasColumn(connection, QStringLiteral("businesses"), QLatin1String(column)))
            return QStringLiteral("the column %1 of the businesses table").arg(column);
    }
    if (version >= 14 && !holds("sync_states")) return QStringLiteral("the sync_states table");
    if (version >= 21 && !holds("sync_tombstones"))
        return QStringLiteral("the sync_tombstones table");
    return std::nullopt;
}

// Tables without this app's signature for the version the file declares: another program's
// file in the shop's place. Its version, whatever it reads, is not one of ours, and nothing
// may be written into it. A new file (version 0) holds no table at all: the app creates its
// tables and the version in one transaction.
std::optional<QString> anotherProgramsFile(SqliteConnection& connection, int stored, int current) {
    const QStringList tables = tablesOf(connection);
    if (tables.isEmpty()) return std::nullopt;
    const auto ours = [](const QString& name) {
        if (name.compare(QLatin1String("sync_tombstones"), Qt::CaseInsensitive) == 0) return true;
        for (const TableInfo* table : allTables())
            if (name.compare(table->sqlName(), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (std::none_of(tables.begin(), tables.end(), ours)) {
        return QStringLiteral("it holds none of this app's tables, only %1 of another program (%2)")
            .arg(tables.size())
            .arg(namedTables(tables));
    }
    // A file of version 0 with rows is told by the check of its version below.
    if (stored <= 0) return std::nullopt;
    if (const std::optional<QString> missing =
            missingSignature(connection, tables, stored, current)) {
        return QStringLiteral(
                   "it lacks %1 that every file of this app's version %2 holds: its "
                   "%3 tables (%4) are another program's")
            .arg(*missing)
            .arg(std::min(stored, current))
            .arg(tables.size())
            .arg(namedTables(tables));
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> implausibleStoredVersion(SqliteConnection& connection, int stored,
                                                int current) {
    if (const std::optional<QString> foreign = anotherProgramsFile(connection, stored, current))
        return foreign;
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
        const QStringList tables = tablesOf(connection);
        for (const QString& table : tables) {
            if (holdsRows(connection, table)) {
                return QStringLiteral(
                           "its schema version reads 0, a new file, yet its table %1 holds rows")
                    .arg(table);
            }
        }
        if (!tables.isEmpty()) {
            return QStringLiteral(
                       "its schema version reads 0, a new file, yet it holds %1 "
                       "tables (%2): another program's")
                .arg(tables.size())
                .arg(namedTables(tables));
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
