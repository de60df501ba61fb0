/*
 * Joins SQLite's message with the optional context and shows the result behind the numeric code.
 */
#include "core/errors/sqlite_exception.h"

namespace {
QString composeMessage(const QString& sqliteMessage, const QString& context) {
    // The separator comes only with a context: "disk full" and "INSERT" give "disk full, INSERT".
    return context.isEmpty() ? sqliteMessage : sqliteMessage + QStringLiteral(", ") + context;
}
}  // namespace

SqliteException::SqliteException(int code, QString sqliteMessage, QString context)
    : AppException(composeMessage(sqliteMessage, context)),
      code_(code),
      sqliteMessage_(std::move(sqliteMessage)) {}

QString SqliteException::displayText() const {
    return QStringLiteral("SqliteException(%1): %2").arg(code_).arg(message());
}
