/*
 * Names snapshot downloads and clears old ones through the same kPrefix, so removal finds just
 * what the template named.
 */
#include "core/utils/snapshot_download_files.h"

#include <QFile>

namespace snapshot_download_files {

QString fileTemplate(const QDir& folder) {
    return folder.absoluteFilePath(QLatin1String(kPrefix) + QStringLiteral("XXXXXX.json"));
}

int removeLeftovers(const QDir& folder) {
    int removed = 0;
    const QStringList names =
        folder.entryList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // A file that cannot be removed is skipped and not counted; a later call tries it again.
        if (QFile::remove(folder.absoluteFilePath(name))) ++removed;
    }
    return removed;
}

}  // namespace snapshot_download_files
