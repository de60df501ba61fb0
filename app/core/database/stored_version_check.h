#pragma once

#include <QString>
#include <optional>

class SqliteConnection;

// How far above the newest version this app writes a stored version may lie and still be taken
// for a file of a later release (opened, its version set back): one release adds a version or
// two, and this app's whole history took 32. Above that it is a damaged number.
inline constexpr int kLaterReleaseVersionMargin = 32;

// Why a file's stored schema version cannot be one a real file of this app carries, or none
// when it can: the file holds tables without this app's signature for the version it declares
// (another program's file, which may share a table name with this app's); below zero; above
// `current` by more than the margin; zero (a new file) while it holds tables, with rows or
// not; or below 10 (a file the upgrade resets) while it already holds what version 12 and
// later brought (the sync columns and tables). Only reads.
std::optional<QString> implausibleStoredVersion(SqliteConnection& connection, int stored,
                                                int current);
