#pragma once

#include <QFuture>

class AppDatabase;

// Proves at start-up that the database file can be written, so a read-only file or folder
// stops the start with its error instead of failing the first sale. It takes the write lock
// and rewrites the schema version with its own value, which writes the journal, then rolls
// back: the file itself is not written. Fails with SQLite's error (read-only, cannot open
// the journal, disk full, ...).
QFuture<void> ensureDatabaseWritable(AppDatabase& db);
