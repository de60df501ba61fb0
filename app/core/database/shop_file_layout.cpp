/*
 * Works out which tables and key columns a shop file of a given version must hold. createdBy runs
 * the app's own creation steps on an in-memory database, and readFrom turns the resulting
 * catalogue into a NewFileSchema. shopFileLayout then keeps the tables that had arrived by the
 * version asked for, using the hand-kept version lines of tablesByVersion.
 */
#include "core/database/shop_file_layout.h"

#include <algorithm>

#include "core/database/database_migration.h"
#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace {

QString textOf(const SqliteValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return QString();
}

int64_t intOf(const SqliteValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return *number;
    return 0;
}

}  // namespace

const std::vector<TablesOfVersion>& tablesByVersion() {
    static const std::vector<TablesOfVersion> lines = {
        {10,
         {"businesses", "business_devices", "payment_methods", "categories", "products",
          "staff_users", "sales", "sale_payment_splits", "sale_items", "stock_adjustments"}},
        {14, {"sync_states"}},
        {21, {"sync_tombstones"}},
        {22, {"customers"}},
        {24, {"expenses"}},
        {29, {"restaurant_tables"}},
        {31, {"sync_parked_changes", "sync_changed_columns"}},
        {32, {"product_import_journal"}},
        {33, {"set_aside_payments"}},
    };
    return lines;
}

// The pointer leads into `tables`, so it holds only until that vector changes; an unknown name
// gives nullptr.
const NewFileSchema::Table* NewFileSchema::table(const QString& name) const {
    for (const Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

NewFileSchema NewFileSchema::readFrom(SqliteConnection& connection) {
    NewFileSchema schema;
    // query() returns complete rows, so the queries inside the loop do not disturb this one. The
    // filter leaves out SQLite's own objects, such as the automatic indexes of UNIQUE constraints.
    for (const auto& row :
         connection.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
                                         "'sqlite_%' ORDER BY rowid"))) {
        const QString type = textOf(row.at(0));
        const QString name = textOf(row.at(1));
        if (type != QLatin1String("table")) {
            schema.ownObjects.insert(name.toLower());
            continue;
        }
        Table table{name, {}, {}};
        // pk gives each key column's place in the key.
        std::vector<std::pair<int64_t, QString>> key;
        for (const auto& column : connection.query(
                 QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"), {name})) {
            // A pk of 0 means the column is outside the key; places count from 1.
            if (const int64_t place = intOf(column.at(1)); place > 0)
                key.emplace_back(place, textOf(column.at(0)));
        }
        // table_info lists columns in table order, which may differ from key order: for columns a,
        // b with PRIMARY KEY (b, a) the pairs (2, a), (1, b) sort to b, a.
        std::sort(key.begin(), key.end());
        for (const auto& [place, column] : key) table.primaryKey << column;
        for (const auto& reference : connection.query(
                 QStringLiteral("SELECT \"from\", \"table\" FROM pragma_foreign_key_list(?)"),
                 {name})) {
            table.references.push_back({textOf(reference.at(0)), textOf(reference.at(1))});
        }
        schema.tables.push_back(std::move(table));
    }
    return schema;
}

NewFileSchema NewFileSchema::createdBy(const DatabaseMigration& migration, const Clock& clock) {
    auto connection = SqliteConnection::open(QStringLiteral(":memory:"));
    DbSession session(*connection, clock);
    // Creation runs before the step for every open, as that step may build on the tables.
    if (migration.onCreate) migration.onCreate(session);
    if (migration.onOpen) migration.onOpen(session);
    return readFrom(*connection);
}

std::vector<RequiredTable> shopFileLayout(int version, int current, const NewFileSchema& schema) {
    std::vector<RequiredTable> required;
    if (version < kOldestKnownLayoutVersion) return required;
    // The version that brought a table of the new file; the newest for one no line names.
    const auto broughtBy = [&](const QString& table) {
        for (const TablesOfVersion& line : tablesByVersion()) {
            for (const char* name : line.tables)
                if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return line.version;
        }
        return current;
    };
    // A file newer than the app is held to today's layout: with `current` 33, version 40 counts as
    // 33.
    const int at = std::min(version, current);
    for (const NewFileSchema::Table& table : schema.tables) {
        const int since = broughtBy(table.name);
        if (since > at) continue;
        RequiredTable entry{table.name, table.primaryKey};
        for (const NewFileSchema::Reference& reference : table.references) {
            // A reference from sales (10) to customers (22) is left out whatever the file's
            // version, since 22 <= 10 fails; one from sale_items to sales passes with 10 <= 10.
            // The contains() test keeps a column that is also in the primary key from being listed
            // twice.
            if (broughtBy(reference.table) <= since && !entry.keyColumns.contains(reference.column))
                entry.keyColumns << reference.column;
        }
        required.push_back(std::move(entry));
    }
    return required;
}
