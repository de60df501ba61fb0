/*
 * Exposes the current database's damage report, switching over when the database is replaced.
 */
#include "core/providers/database_damage_provider.h"

#include "core/providers/database_provider.h"

const DatabaseDamageProvider databaseDamageProvider(
    QStringLiteral("databaseDamageProvider"),
    [](Ref& ref) { return ref.watch(databaseProvider)->damageFound(); });
