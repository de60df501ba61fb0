/*
 * Turns a caught exception into the wording a screen shows, by rethrowing it and letting the catch
 * clauses pick by type. SQLite failures and the two database file errors are worded by result
 * code, errors that carry a plain message have it tidied into a sentence, and the rest fall back
 * to their display text. The logging variant records the full error first and then takes the same
 * path, so the detail dropped here stays in the crash log.
 */
#include "core/diagnostics/user_facing_error_text.h"

#include <sqlite3.h>

#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "core/errors/database_file_errors.h"
#include "core/errors/sqlite_exception.h"

namespace {

QString databaseSentence(int code) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return QStringLiteral(
                "The database cannot be written. Check that its file and folder may be "
                "changed.");
        case SQLITE_FULL:
            return QStringLiteral("The disk is full, so the database cannot be written.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("The database is busy. Try again in a moment.");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral("The database file is damaged or is not a database.");
        case SQLITE_IOERR:
            return QStringLiteral("The database file could not be read or written.");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("The database refused the change.");
        default:
            return QStringLiteral("The database reported an error.");
    }
}

// The message as a sentence: a capital first letter and a closing full stop, unless it already
// ends in a stop, question or exclamation mark, or an ellipsis.
QString asSentence(QString message) {
    message = message.trimmed();
    if (message.isEmpty()) return message;
    message[0] = message[0].toUpper();
    // A closing bracket or quote counts as an ending too, so "file missing (a.db)" gains no full
    // stop.
    static const QString kEnds = QStringLiteral(".!?…)\"");
    if (!kEnds.contains(message.back())) message += QLatin1Char('.');
    return message;
}

}  // namespace

QString userFacingErrorText(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        return databaseSentence(e.code());
    } catch (const DatabaseDamagedError&) {
        return databaseSentence(SQLITE_CORRUPT);
    } catch (const DatabaseCopyFailedError& e) {
        // A zero code means that SQLite did not report the cause, which is then worded as a read
        // or write failure.
        return QStringLiteral(
                   "The copy of the database to keep before its upgrade could not be "
                   "made: ") +
               databaseSentence(e.sqliteCode() ? e.sqliteCode() : SQLITE_IOERR);
    } catch (const PlainException& e) {
        // The programmer's prefix of these ("Exception: ", "Bad state: ", "Invalid
        // argument(s): ") belongs in the log; a person reads the message alone.
        return asSentence(e.message());
    } catch (const StateError& e) {
        return asSentence(e.message());
    } catch (const ArgumentError& e) {
        return asSentence(e.message());
    } catch (...) {
        return errorDisplayText(error);
    }
}

QString loggedUserFacingErrorText(std::exception_ptr error, const QString& context) {
    CrashLogger::recordError(error, QString(), context);
    return userFacingErrorText(error);
}
