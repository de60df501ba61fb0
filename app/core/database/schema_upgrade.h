#pragma once

class DbSession;

// The upgrade step for a file whose stored version is not the current one: see
// migrateSchema (core/database/migrations). A newer file is left as it is; the opener
// then stores the current version.
void upgradeSchema(DbSession& session, int from, int to);
