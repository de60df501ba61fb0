#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "core/database/app_database.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "support/future_waits.h"

// Real files damaged the ways a shop's machine damages them: a flipped bit in the header, a
// page overwritten, for the tests of the damaged-file handling.
namespace damaged_files {

// SQL for another program's file in the shop's place: one with none of the app's tables, and
// a shop program's whose 50 products and customers share two of the app's table names. Each
// ends ready for a "PRAGMA user_version" after it.
inline QString anotherProgramsNotes() {
    return QStringLiteral(
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
        "INSERT INTO notes (body) VALUES ('buy milk');");
}
inline QString aShopProgramsTables() {
    return QStringLiteral(
        "CREATE TABLE products (id INTEGER PRIMARY KEY, title TEXT, price REAL);"
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO products (title, price) SELECT 'Item ' || i, i FROM n;"
        "INSERT INTO customers (name) VALUES ('Ann');");
}

// Another program's `businesses` with the columns every file of this app's first versions had
// (and a city), 40 of them, beside its 30 `products` and its `contacts`; and a lone
// `businesses` table of one row. Names and first columns that many programs give such tables.
inline QString anotherProgramsBusinesses() {
    return QStringLiteral(
        "CREATE TABLE businesses (id INTEGER PRIMARY KEY, name TEXT NOT NULL, created_at TEXT, "
        "city TEXT);"
        "CREATE TABLE products (id INTEGER PRIMARY KEY, business_id INTEGER, title TEXT, "
        "price REAL);"
        "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT, phone TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO businesses (name, created_at, city) SELECT 'Supplier ' || i, "
        "'2019-03-0' || (i % 9 + 1), 'Lyon' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
        "INSERT INTO products (business_id, title, price) SELECT i, 'Part ' || i, i * 1.5 FROM n;"
        "INSERT INTO contacts (name, phone) VALUES ('Ann', '555-0100');");
}
inline QString aLoneBusinessesTable() {
    return QStringLiteral(
        "CREATE TABLE businesses (id TEXT PRIMARY KEY, name TEXT, created_at INTEGER);"
        "INSERT INTO businesses VALUES ('b1', 'Corner Shop', 1000);");
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites `bytes` at `offset` of the file, in place.
inline void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
        throw std::runtime_error("could not damage the file");
}

inline void flipBit(const QString& path, qint64 offset, int bit) {
    QByteArray byte = bytesOf(path).mid(offset, 1);
    byte[0] = char(byte[0] ^ (1 << bit));
    overwrite(path, offset, byte);
}

// The schema version as SQLite stores it: header bytes 60-63, big-endian.
inline void writeStoredVersion(const QString& path, qint32 version) {
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = char((quint32(version) >> (24 - 8 * i)) & 0xff);
    overwrite(path, 60, bytes);
}

// Moves the file change counter (header bytes 24-27) on, as another writer would: a connection
// that holds pages of the file in its cache reads them again.
inline void bumpChangeCounter(const QString& path) {
    const QByteArray old = bytesOf(path).mid(24, 4);
    quint32 counter = 0;
    for (char c : old) counter = (counter << 8) | quint8(c);
    ++counter;
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = char((counter >> (24 - 8 * i)) & 0xff);
    overwrite(path, 24, bytes);
}

// Makes the root page of the table's b-tree unreadable: its page type and cell count changed,
// a few bytes of one page, as a bad sector or a flipped bit does.
// Where the b-tree page header of the table's root page lies in the file.
inline qint64 rootPageHeaderOffset(const QString& path, const QString& table) {
    auto c = SqliteConnection::open(path);
    const int64_t page = std::get<int64_t>(
        c->query("SELECT rootpage FROM sqlite_master WHERE name = ?", {table}).at(0).at(0));
    const int64_t pageSize = std::get<int64_t>(c->query("PRAGMA page_size").at(0).at(0));
    return (page - 1) * pageSize + (page == 1 ? 100 : 0);
}

inline void damageTableTree(const QString& path, const QString& table) {
    overwrite(path, rootPageHeaderOffset(path, table), QByteArray("\x07\xff\xff\xff\xff\x03", 6));
}

// Overwrites 64 bytes of the cell pointers of the table's root page, past its header: the
// page still reads as a b-tree page of the right kind, but its cells point anywhere.
inline void damageCellsOfTableRoot(const QString& path, const QString& table) {
    const qint64 header = rootPageHeaderOffset(path, table);
    const bool interior = bytesOf(path).at(header) == 0x05;
    overwrite(path, header + (interior ? 12 : 8), QByteArray(64, '\xee'));
}

// The files beside `path` whose names start with the file's and go on with `suffix`.
inline QStringList filesBeside(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + suffix + QStringLiteral("*")}, QDir::Files);
}

// A shop of today's schema with one business and `sales` closed sales, written through the
// app's database and closed again.
inline void writeShop(const QString& path, std::shared_ptr<PreferencesStore> preferences,
                      int sales = 3) {
    AppDatabase db(path, preferences);
    await(db.run([sales](DbSession& s) {
        s.transaction([&] {
            s.execute("INSERT INTO businesses (id, name, created_at) VALUES ('b1', 'Shop', 1)");
            for (int i = 0; i < sales; ++i) {
                s.execute(
                    "INSERT INTO sales (id, business_id, total_amount, final_amount, "
                    "payment_method, created_at, device_id, device_code, device_sequence, "
                    "sale_number, paid_amount, balance_amount, payment_status) "
                    "VALUES (?, 'b1', 250, 250, 'Cash', ?, 'd1', 'K7Q2', ?, ?, 250, 0, 'paid')",
                    {QStringLiteral("s%1").arg(i), int64_t(1000 + i), int64_t(i + 1),
                     QStringLiteral("TM-K7Q2-%1").arg(i + 1, 5, 10, QLatin1Char('0'))});
            }
        });
    }));
    db.close();
}

inline int64_t countIn(const QString& path, const QString& sql) {
    return std::get<int64_t>(SqliteConnection::open(path)->query(sql).at(0).at(0));
}

}  // namespace damaged_files
