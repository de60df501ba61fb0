#pragma once

class DbSession;

// The upgrade step for a file whose stored version is not the current one. A newer file
// is left as it is (the opener then stores the current version); the steps from older
// versions are added here as they are written, and a version without its step fails
// the open, which the database then remembers.
void upgradeSchema(DbSession& session, int from, int to);
