#include "core/database/stored_version_check.h"

#include <algorithm>

#include "core/database/shop_file_layout.h"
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

// Below the oldest known layout only the businesses with their first columns are asked: the
// table and columns the app has had from its first version on.
std::optional<QString> missingFirstTables(SqliteConnection& connection, const QStringList& tables) {
    if (!tables.contains(QStringLiteral("businesses"), Qt::CaseInsensitive))
        return QStringLiteral("the businesses table");
    for (const char* column : {"id", "name", "created_at"}) {
        if (!hasColumn(connection, QStringLiteral("businesses"), QLatin1String(column)))
            return QStringLiteral("the column %1 of the businesses table").arg(column);
    }
    return std::nullopt;
}

// What every file of this app holds at the version it declares, beyond a name another program
// may use as well (a shop or inventory program has its `businesses`, `products` and
// `customers` too): the version's tables with their key columns. The first missing one, or
// none.
std::optional<QString> missingSignature(SqliteConnection& connection, const QStringList& tables,
                                        int stored, int current, const NewFileSchema& schema) {
    if (stored < kOldestKnownLayoutVersion) return missingFirstTables(connection, tables);
    for (const RequiredTable& table : shopFileLayout(stored, current, schema)) {
        if (!tables.contains(table.name, Qt::CaseInsensitive))
            return QStringLiteral("the %1 table").arg(table.name);
        for (const QString& column : table.keyColumns) {
            if (!hasColumn(connection, table.name, column))
                return QStringLiteral("the column %1 of the %2 table").arg(column, table.name);
        }
    }
    return std::nullopt;
}

// Tables without this app's signature for the version the file declares: another program's
// file in the shop's place. Its version, whatever it reads, is not one of ours, and nothing
// may be written into it. A new file (version 0) holds no table at all: the app creates its
// tables and the version in one transaction.
std::optional<QString> anotherProgramsFile(SqliteConnection& connection, int stored, int current,
                                           const NewFileSchema& schema) {
    const QStringList tables = tablesOf(connection);
    // Nothing to tell the app's tables by (a database without a schema of its own).
    if (tables.isEmpty() || schema.tables.empty()) return std::nullopt;
    const auto ours = [&](const QString& name) { return schema.table(name) != nullptr; };
    if (std::none_of(tables.begin(), tables.end(), ours)) {
        return QStringLiteral("it holds none of this app's tables, only %1 of another program (%2)")
            .arg(tables.size())
            .arg(namedTables(tables));
    }
    // A version of 0 or below says nothing of the layout (a new file, or a damaged number,
    // which the check of its version below tells): only the businesses are asked.
    const std::optional<QString> missing =
        stored <= 0 ? missingFirstTables(connection, tables)
                    : missingSignature(connection, tables, stored, current, schema);
    if (missing) {
        const QString holder = stored > 0 ? QStringLiteral("every file of this app's version %1")
                                                .arg(std::min(stored, current))
                                          : QStringLiteral("every file of this app");
        return QStringLiteral("it lacks %1 that %2 holds: its %3 tables (%4) are another program's")
            .arg(*missing, holder)
            .arg(tables.size())
            .arg(namedTables(tables));
    }
    return std::nullopt;
}

}  // namespace

std::optional<StoredVersionFinding> implausibleStoredVersion(SqliteConnection& connection,
                                                             int stored, int current,
                                                             const NewFileSchema& schema) {
    if (const std::optional<QString> foreign =
            anotherProgramsFile(connection, stored, current, schema))
        return StoredVersionFinding{*foreign, true};
    const auto damaged = [](const QString& finding) {
        return std::optional(StoredVersionFinding{finding, false});
    };
    if (stored < 0) {
        return damaged(QStringLiteral("its schema version reads %1, below zero").arg(stored));
    }
    if (stored > current + kLaterReleaseVersionMargin) {
        return damaged(
            QStringLiteral("its schema version reads %1, far above %2, the newest this app writes")
                .arg(stored)
                .arg(current));
    }
    if (stored == 0) {
        const QStringList tables = tablesOf(connection);
        for (const QString& table : tables) {
            if (holdsRows(connection, table)) {
                return damaged(QStringLiteral("its schema version reads 0, a new file, yet its "
                                              "table %1 holds rows")
                                   .arg(table));
            }
        }
        if (!tables.isEmpty()) {
            return damaged(QStringLiteral("its schema version reads 0, a new file, yet it holds "
                                          "%1 tables (%2)")
                               .arg(tables.size())
                               .arg(namedTables(tables)));
        }
        return std::nullopt;
    }
    if (stored < kOldestKnownLayoutVersion) {
        const QStringList tables = tablesOf(connection);
        const bool later =
            tables.contains(QStringLiteral("sync_states")) ||
            tables.contains(QStringLiteral("sync_tombstones")) ||
            (tables.contains(QStringLiteral("businesses")) &&
             hasColumn(connection, QStringLiteral("businesses"), QStringLiteral("sync_status")));
        if (later) {
            return damaged(QStringLiteral("its schema version reads %1, yet it holds the sync "
                                          "bookkeeping that version 12 and later brought")
                               .arg(stored));
        }
    }
    return std::nullopt;
}
