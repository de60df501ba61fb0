#pragma once

#include <QString>
#include <QUuid>
#include <memory>

#include "core/database/schema/app_schema.h"
#include "core/database/schema/column_values.h"
#include "core/database/schema/result_row.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "support/temp_dir.h"

// A real database file with every declared table, and the plain statements a write
// builds from a column map: enough to carry change sets to SQLite and rows back.
class SchemaTestDb {
public:
    SchemaTestDb() : db_(SqliteConnection::open(dir_.file("schema.sqlite"))) {
        for (const TableInfo* table : allTables()) db_->execute(table->createTableStatement());
    }

    SqliteConnection& connection() { return *db_; }

    // INSERT naming exactly the given columns, plus a new id when the table has one and
    // the columns lack it. Returns the key of the new row.
    QString insert(const TableInfo& table, ColumnValues columns) {
        const QString key = table.primaryKey().first();
        auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const auto& c) { return c.first == key; });
        if (found == columns.end()) {
            columns.insert(columns.begin(),
                           {key, QUuid::createUuid().toString(QUuid::WithoutBraces)});
            found = columns.begin();
        }
        const QString id = std::get<QString>(found->second);
        QStringList names, marks;
        std::vector<SqliteValue> values;
        for (const auto& [name, value] : columns) {
            names << '"' + name + '"';
            marks << "?";
            values.push_back(value);
        }
        db_->run("INSERT INTO \"" + table.sqlName() + "\" (" + names.join(", ") + ") VALUES (" +
                     marks.join(", ") + ")",
                 values);
        return id;
    }

    // UPDATE of one row setting exactly the given columns.
    void update(const TableInfo& table, const QString& id, const ColumnValues& columns) {
        QStringList sets;
        std::vector<SqliteValue> values;
        for (const auto& [name, value] : columns) {
            sets << '"' + name + "\" = ?";
            values.push_back(value);
        }
        values.push_back(id);
        db_->run("UPDATE \"" + table.sqlName() + "\" SET " + sets.join(", ") + " WHERE \"" +
                     table.primaryKey().first() + "\" = ?",
                 values);
    }

    // The whole row with this key, every column selected.
    ResultRow row(const TableInfo& table, const QString& id, const QString& select = "*") {
        SqliteStatement s = db_->prepare("SELECT " + select + " FROM \"" + table.sqlName() +
                                         "\" WHERE \"" + table.primaryKey().first() + "\" = ?");
        s.bind(1, id);
        if (!s.step()) return {};
        return ResultRow::fromStatement(s);
    }

private:
    TempDir dir_;
    std::unique_ptr<SqliteConnection> db_;
};
