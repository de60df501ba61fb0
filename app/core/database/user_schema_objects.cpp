#include "core/database/user_schema_objects.h"

#include "core/database/db_session.h"
#include "core/database/shop_file_layout.h"
#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"

namespace {

QString textAt(const ResultRow& row, std::size_t column) {
    const auto* text = std::get_if<QString>(&row.values().at(column));
    return text ? *text : QString();
}

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + u'"';
}

// A view or trigger names tables that SQLite resolves only when it is used. A read of a view
// prepares it whole. A trigger's body is resolved when any table is renamed: SQLite then
// reads every view and trigger of the file again and refuses one that names a table that is
// not there, so a scratch table is renamed (and dropped) inside the caller's savepoint.
void checkStillApplies(DbSession& session, const UserSchemaObject& object) {
    if (object.type == QLatin1String("view")) {
        session.select(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(object.name)));
        return;
    }
    session.execute(QStringLiteral("CREATE TABLE tallymar_schema_probe (x)"));
    session.execute(
        QStringLiteral("ALTER TABLE tallymar_schema_probe RENAME TO tallymar_schema_probe_2"));
    session.execute(QStringLiteral("DROP TABLE tallymar_schema_probe_2"));
}

}  // namespace

std::vector<UserSchemaObject> setAsideUserViewsAndTriggers(DbSession& session,
                                                           const NewFileSchema& schema) {
    std::vector<UserSchemaObject> objects;
    for (const ResultRow& row : session.select(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_master WHERE type IN ('view', 'trigger') AND "
             "sql IS NOT NULL ORDER BY rowid"))) {
        UserSchemaObject object{textAt(row, 0), textAt(row, 1), textAt(row, 2)};
        if (!schema.ownsObject(object.name)) objects.push_back(std::move(object));
    }
    // Triggers first: one may stand on a view (INSTEAD OF).
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        session.execute((it->type == QLatin1String("view") ? QStringLiteral("DROP VIEW ")
                                                           : QStringLiteral("DROP TRIGGER ")) +
                        quoted(it->name));
    }
    return objects;
}

void putBackUserViewsAndTriggers(DbSession& session, const std::vector<UserSchemaObject>& objects) {
    int putBack = 0;
    for (const UserSchemaObject& object : objects) {
        try {
            session.transaction([&] {
                session.execute(object.sql);
                checkStillApplies(session, object);
            });
            ++putBack;
        } catch (const std::exception& e) {
            if (session.transactionLost()) throw;
            CrashLogger::breadcrumb(
                QStringLiteral("The upgrade left out the %1 %2 of the file's own, which no "
                               "longer applies: %3")
                    .arg(object.type, object.name, errorDisplayText(e)));
        }
    }
    if (!objects.empty()) {
        CrashLogger::breadcrumb(QStringLiteral("The upgrade set aside %1 views and triggers of the "
                                               "file's own and put %2 of them back")
                                    .arg(objects.size())
                                    .arg(putBack));
    }
}
