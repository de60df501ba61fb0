#pragma once

#include <QDir>
#include <QString>

// A join or recovery downloads its business's snapshot into the application support folder,
// beside the app's other files, under one fixed prefix, and imports it from there. The file
// goes when the import ends; one that a killed import left behind is removed at the next
// start, so the app's own leftovers never fill the disk.
namespace snapshot_download_files {

inline constexpr char kPrefix[] = "tallymar-business-download-";

// The QTemporaryFile template of a download in the folder.
QString fileTemplate(const QDir& folder);
// Removes every file of the folder whose name starts with the prefix (nothing else, nothing
// below it); the number removed.
int removeLeftovers(const QDir& folder);

}  // namespace snapshot_download_files
