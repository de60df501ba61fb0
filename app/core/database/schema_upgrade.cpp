#include "core/database/schema_upgrade.h"

#include "core/errors/app_exception.h"

void upgradeSchema(DbSession&, int from, int to) {
    if (from >= to) return;
    throw StateError(
        QStringLiteral("No upgrade from schema version %1 to %2 is available").arg(from).arg(to));
}
