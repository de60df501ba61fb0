/*
 * Turns a caught exception into a sentence in the app's language. The exception is rethrown to
 * learn its type; a SQLite error is then looked up first among the known unique constraints and
 * otherwise by its result code. Damaged files and failed copies reuse the same code sentences, and
 * other errors fall back to userFacingErrorText.
 */
#include "shared/localized_error_text.h"

#include <sqlite3.h>

#include <QDir>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"
#include "l10n/app_localizations.h"

namespace {

// The unique constraints a person can run into, by the columns SQLite names in its message.
struct KnownConstraint {
    // Searched for as a substring of SQLite's message, so the column order and the ", " between
    // the names must match that message exactly.
    const char* columns;
    QString (AppLocalizations::*sentence)() const;
};

const KnownConstraint kKnownConstraints[] = {
    {"restaurant_tables.business_id, restaurant_tables.name",
     &AppLocalizations::tableNameAlreadyUsed},
};

// The sentences of userFacingErrorText's database codes, from the catalogue.
QString databaseSentence(int code, const AppLocalizations& t, const QString& file) {
    // The low byte of an extended SQLite code is its primary code: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. Extended variants therefore share the
    // sentence of their primary code.
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return file.isEmpty() ? t.databaseCannotBeWritten()
                                  : t.databaseFileCannotBeWritten(shownFilePath(file));
        case SQLITE_FULL:
            return t.databaseDiskFull();
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return t.databaseBusy();
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return t.databaseFileDamaged();
        case SQLITE_IOERR:
            return t.databaseReadWriteFailed();
        case SQLITE_CONSTRAINT:
            return t.databaseRefusedChange();
        default:
            return t.databaseReportedError();
    }
}

}  // namespace

QString localizedErrorText(std::exception_ptr error, const AppLocalizations& texts,
                           const QString& databaseFile) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        if (e.code() == SQLITE_CONSTRAINT_UNIQUE || e.code() == SQLITE_CONSTRAINT_PRIMARYKEY) {
            for (const KnownConstraint& known : kKnownConstraints) {
                if (e.sqliteMessage().contains(QLatin1String(known.columns))) {
                    return (texts.*known.sentence)();
                }
            }
        }
        // Also reached by a unique violation that no table entry matches; it then reads as the
        // general refusal.
        return databaseSentence(e.code(), texts, databaseFile);
    } catch (const DatabaseDamagedError&) {
        return databaseSentence(SQLITE_CORRUPT, texts, databaseFile);
    } catch (const DatabaseCopyFailedError& e) {
        // The catalogue's sentence says that the copy could not be made; the reason follows
        // it once, as the cause alone.
        const QString copy = shownFilePath(e.copyPath());
        if (e.diskFull()) return texts.databaseCopyDiskFull(copy);
        // A code of 0 would get only the default sentence, so SQLITE_IOERR stands in for it. No
        // file is passed on, as the copy's path is already an argument here.
        return texts.databaseCopyFailed(
            copy, databaseSentence(e.sqliteCode() ? e.sqliteCode() : SQLITE_IOERR, texts, {}));
    } catch (...) {
    }
    return userFacingErrorText(error);
}

QString shownFilePath(const QString& path) {
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE.
    return QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
}
