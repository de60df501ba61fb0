#pragma once

#include <QDateTime>
#include <QString>

class SqliteConnection;

// Keeps a copy of the open file beside it before an upgrade drops or rewrites its tables:
// "<file>.before-upgrade-<from>-<UTC time stamp>", made page for page with SQLite's backup API
// under a ".partial" name, then checked (it opens, passes SQLite's quick check and carries the
// version `from`) and only then given its name. Nothing removes it later. Returns its path.
// Unfinished copies that an earlier start stopped during its copy left beside the file (that
// name with ".partial", and its journal) are removed first: nothing else removes them.
//
// When the copy cannot be made or fails its check, the partial copy is removed and
// DatabaseCopyFailedError says why (a full disk, a folder that cannot be written); when it fails
// its check because the file itself is damaged, the connection's damage guard is marked and
// DatabaseDamagedError raised instead. The source file is only read.
QString keepCopyBeforeUpgrade(SqliteConnection& source, int fromVersion, const QDateTime& now);
