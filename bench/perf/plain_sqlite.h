#pragma once

// A connection for the benchmarks' floors: plain SQLite on the app's own file, set up as the
// app sets up its own (one thread, no connection mutex, a 32 MB page cache), so a floor
// differs from the app by the app's own work alone.
#include <sqlite3.h>

#include <QString>

inline sqlite3* openPlainSqlite(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(raw, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    return raw;
}
