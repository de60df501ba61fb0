#include "shared/localized_error_text.h"

#include <sqlite3.h>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/sqlite_exception.h"
#include "l10n/app_localizations.h"

namespace {

// The unique constraints a person can run into, by the columns SQLite names in its message.
struct KnownConstraint {
    const char* columns;
    QString (AppLocalizations::*sentence)() const;
};

const KnownConstraint kKnownConstraints[] = {
    {"restaurant_tables.business_id, restaurant_tables.name",
     &AppLocalizations::tableNameAlreadyUsed},
};

}  // namespace

QString localizedErrorText(std::exception_ptr error, const AppLocalizations& texts) {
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
    } catch (...) {
    }
    return userFacingErrorText(error);
}
