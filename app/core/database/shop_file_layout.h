#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class Clock;
class SqliteConnection;
struct DatabaseMigration;

// The oldest version whose layout is known. A file below it is reset by its upgrade (after
// its copy is kept), so no layout is asked of it beyond the businesses the app always had.
inline constexpr int kOldestKnownLayoutVersion = 10;

// What a new file holds as the app creates it today: its tables, each with its primary key
// and the columns that refer to another table, and the names of its indexes, triggers and
// views (the app's own; anything else in a file is the user's).
struct NewFileSchema {
    struct Reference {
        QString column;
        QString table;
    };
    struct Table {
        QString name;
        QStringList primaryKey;
        std::vector<Reference> references;
    };
    std::vector<Table> tables;
    // Lower case, as SQLite compares names.
    QSet<QString> ownObjects;

    const Table* table(const QString& name) const;
    bool ownsObject(const QString& name) const { return ownObjects.contains(name.toLower()); }

    // Reads what the open file holds.
    static NewFileSchema readFrom(SqliteConnection& connection);
    // Creates a file in memory with the migration's creation and its step for every open,
    // and reads it.
    static NewFileSchema createdBy(const DatabaseMigration& migration, const Clock& clock);
};

// One table that a file of a version must hold, with the columns it must have.
struct RequiredTable {
    QString name;
    QStringList keyColumns;
};

// The version that brought each table, for the versions from kOldestKnownLayoutVersion on.
// A table of today's creation that no line names is taken for the newest version's, so a new
// version adds its line only once a later one follows it.
struct TablesOfVersion {
    int version;
    std::vector<const char*> tables;
};
const std::vector<TablesOfVersion>& tablesByVersion();

// The tables of the app that every file of `version` holds, with their key columns: the
// primary key, and each column that refers to a table that was there when its table came
// (a reference to a later table came with a later column). `version` at or above `current`
// is today's layout: every table of the new file. Empty below kOldestKnownLayoutVersion.
std::vector<RequiredTable> shopFileLayout(int version, int current, const NewFileSchema& schema);
