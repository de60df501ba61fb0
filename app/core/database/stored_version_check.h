#pragma once

#include <QString>
#include <optional>

class SqliteConnection;
struct NewFileSchema;

// How far above the newest version this app writes a stored version may lie and still be taken
// for a file of a later release (opened, its version set back): one release adds a version or
// two, and this app's whole history took 32. Above that it is a damaged number.
inline constexpr int kLaterReleaseVersionMargin = 32;

// Why a file cannot be opened as the shop's, or none when it can. Only reads.
struct StoredVersionFinding {
    QString finding;
    // The file holds tables without this app's signature for the version it declares: another
    // program's file in the shop's place (which may share a table name with the app's), not a
    // damaged one. Else its stored version is one no real file of this app carries.
    bool anotherProgramsFile = false;
};

// Another program's file: tables, none of them the app's; or, from version 10 on, without the
// tables of the app that the version's layout holds (shop_file_layout.h) with their key
// columns; or, below 10, without the businesses table and its first columns. A damaged number:
// below zero; above `current` by more than the margin; zero (a new file) while it holds
// tables, with rows or not; or below 10 (a file the upgrade resets) while it already holds what
// version 12 and later brought (the sync columns and tables). `schema` is a new file's.
std::optional<StoredVersionFinding> implausibleStoredVersion(SqliteConnection& connection,
                                                             int stored, int current,
                                                             const NewFileSchema& schema);
