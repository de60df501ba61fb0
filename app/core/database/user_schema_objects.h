#pragma once

#include <QString>
#include <vector>

class DbSession;
struct NewFileSchema;

// A view or trigger of the file that the app did not make: a shop's own report view, an
// audit trigger. SQLite's rebuild of a table refuses while a view or trigger of the file names
// it and it is gone for a moment, so an upgrade sets them all aside first and puts them back
// after.
struct UserSchemaObject {
    QString type;  // "view" or "trigger"
    QString name;
    QString sql;
};

// Reads the user's views and triggers (whatever `schema`, a new file's, does not hold) and
// drops them, inside the caller's transaction. Answers them in the order they were made.
std::vector<UserSchemaObject> setAsideUserViewsAndTriggers(DbSession& session,
                                                           const NewFileSchema& schema);

// Makes each again, in order, each behind a savepoint of its own: one that no longer applies
// (what it reads or names is gone or other) is left out, with one line in the log saying
// which and why. A view applies when a read of it prepares; a trigger when SQLite finds the
// tables its body names.
void putBackUserViewsAndTriggers(DbSession& session, const std::vector<UserSchemaObject>& objects);
