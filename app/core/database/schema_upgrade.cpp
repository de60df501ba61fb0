/*
 * Passes the session and both versions straight on to migrateSchema, adding no step.
 */
#include "core/database/schema_upgrade.h"

#include "core/database/migrations/schema_migrations.h"

void upgradeSchema(DbSession& session, int from, int to) { migrateSchema(session, from, to); }
