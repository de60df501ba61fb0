/*
 * Copies a database page by page under a temporary name, checks the result and renames it only
 * when it passed, so a file with the final name has been through the check. Leftovers are cleared
 * first, then a free name is chosen, filled, tested and published. Each failure path tries to
 * delete the temporary file and sorts the cause into damage of the source, which also marks the
 * damage guard, or a copy that could not be made.
 */
#include "core/database/file_copy_before_upgrade.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/database/file_integrity_check.h"
#include "core/database/sqlite/damage_guard.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"

namespace {

// The stamp counts whole seconds, so a second copy from the same version within one second gets
// "-2", the next "-3". A name counts as taken when either its finished or its ".partial" file
// exists. The placeholders are filled in the suffix alone, so a "%1" in the file's own path stays
// untouched.
QString copyPathFor(const QString& file, int fromVersion, const QDateTime& now) {
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = file + QStringLiteral(".before-upgrade-%1-%2").arg(fromVersion).arg(stamp);
    QString path = base;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + ".partial"); ++n) {
        path = base + QStringLiteral("-%1").arg(n);
    }
    return path;
}

// Copies every page of the source's main database into a new file at path.
void backUp(sqlite3* source, const QString& path, const QString& copyPath) {
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString reason;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(target, 1);
        SqliteConnection::checkCellsOfEveryPage(target);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (backup == nullptr) {
            rc = sqlite3_extended_errcode(target);
        } else {
            // A page count of -1 copies everything in one step. Finishing the backup stores its
            // outcome in the target's handle, so the code and the message are read only after that
            // call.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = sqlite3_extended_errcode(target);
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            reason = QString::fromUtf8(sqlite3_errmsg(target));
    } else {
        // A failed open usually still yields a handle with a fuller message and code; without one
        // only the plain result code can be explained.
        reason = target ? QString::fromUtf8(sqlite3_errmsg(target))
                        : QString::fromUtf8(sqlite3_errstr(rc));
        if (target) rc = sqlite3_extended_errcode(target);
    }
    // Closed before the removal below, because Windows does not delete an open file. The message
    // was copied into `reason` earlier, as its buffer goes with the handle.
    sqlite3_close_v2(target);
    if (rc == SQLITE_OK || rc == SQLITE_DONE) return;
    QFile::remove(path);
    if (DamageGuard::isDamageCode(rc)) {
        // The backup reads the source's pages through SQLite, which found one damaged.
        throw SqliteException(rc, reason, QStringLiteral("copying the database"));
    }
    throw DatabaseCopyFailedError(copyPath, reason, rc);
}

// Removes what a start stopped during its copy left beside the file: the unfinished copies, by
// the name this file gives them, and their journals. Nothing else is touched.
void removeUnfinishedCopies(const QString& file) {
    const QFileInfo info(file);
    // The file name is escaped so that its dots match only dots. The pattern requires ".partial"
    // at the end, with "-journal" allowed after it, so finished copies caught by the wider listing
    // filter below are skipped.
    const QRegularExpression unfinished(
        QStringLiteral("^%1\\.before-upgrade-\\d+-\\d{8}T\\d{6}Z(-\\d+)?\\.partial(-journal)?$")
            .arg(QRegularExpression::escape(info.fileName())));
    QDir folder = info.absoluteDir();
    for (const QString& name :
         folder.entryList({info.fileName() + QStringLiteral(".before-upgrade-*")}, QDir::Files)) {
        if (!unfinished.match(name).hasMatch()) continue;
        if (folder.remove(name)) {
            CrashLogger::breadcrumb(QStringLiteral("Removed an unfinished copy an earlier start "
                                                   "left: ") +
                                    QDir::toNativeSeparators(folder.filePath(name)));
        }
    }
}

}  // namespace

QString keepCopyBeforeUpgrade(SqliteConnection& source, int fromVersion, const QDateTime& now) {
    // Runs before the name is chosen, so a leftover ".partial" cannot push the new copy to a
    // higher number.
    removeUnfinishedCopies(source.path());
    const QString copy = copyPathFor(source.path(), fromVersion, now);
    const QString partial = copy + QStringLiteral(".partial");
    try {
        backUp(source.handle(), partial, copy);
    } catch (const SqliteException& e) {
        // `backUp` raises this type for damage codes. The guard, where the connection has one, is
        // marked before the error travels on.
        if (DamageGuard* guard = source.damageGuard()) guard->markDamaged(e.sqliteMessage());
        throw;
    }
    // The pages are the source's as they are: damage in the copy is damage in the file.
    const FileCheckResult copied = checkDatabaseFile(partial, fromVersion);
    if (!copied.passed) {
        QFile::remove(partial);
        // A bad copy alone does not say which file is at fault, so the source gets the same check.
        // Only a source that is itself damaged changes the error; one that could not be opened, or
        // carries another version, still reports a failed copy.
        const FileCheckResult original = checkDatabaseFile(source.path(), fromVersion);
        if (!original.passed && original.damaged) {
            if (DamageGuard* guard = source.damageGuard()) guard->markDamaged(original.finding);
            throw DatabaseDamagedError(source.path(), original.finding);
        }
        throw DatabaseCopyFailedError(copy, copied.finding, copied.sqliteCode);
    }
    // `QFile::rename` does not overwrite: if the name was taken since it was chosen, it returns
    // false and the existing file stays.
    if (!QFile::rename(partial, copy)) {
        QFile::remove(partial);
        throw DatabaseCopyFailedError(copy, QStringLiteral("the copy could not be given its name"),
                                      SQLITE_CANTOPEN);
    }
    return copy;
}
